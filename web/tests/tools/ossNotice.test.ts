// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { buildOssNotice, debianComponents, packagesOfLibraries, type DebianSystem } from '../../../tools/oss-notice/ossNotice.mjs'

// The Debian part of the open-source notice: which packages the programs'
// libraries come from and what the notice says of them.

const QT_TEXT = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\nFiles: *\nCopyright: The Qt Company\nLicense: LGPL-3 or GPL-2\n'
const PROSE_TEXT = 'This package was debianized by someone.\n\nLicense: Redistribution and use in source and binary forms, with or without\n'

const SOURCES: Record<string, string> = {
  libqt6webenginecore6: 'qt6-webengine',
  libqt6webenginewidgets6: 'qt6-webengine',
  libzip4: 'libzip',
  'nlohmann-json3-dev': 'nlohmann-json3',
}

/** A system of three libraries: two of one source package, one of our own. */
function fakeSystem(overrides: Partial<DebianSystem> = {}): DebianSystem & { searched: string[] } {
  const copyrights: Record<string, string> = {
    libqt6webenginecore6: QT_TEXT,
    libqt6webenginewidgets6: QT_TEXT,
    libzip4: PROSE_TEXT,
    'nlohmann-json3-dev': 'Files: *\nLicense: MIT\n',
  }
  const searched: string[] = []
  const system: DebianSystem & { searched: string[] } = {
    searched,
    neededLibraries: (file) =>
      (
        ({
          '/bin/a': ['libQt6WebEngineWidgets.so.6', 'libnolu_own.so'],
          '/bin/b': ['libQt6WebEngineCore.so.6', 'libzip.so.4'],
        }) as Record<string, string[]>
      )[file] ?? [],
    resolvedLibraries: (file) =>
      new Map(
        file === '/bin/a'
          ? [['libQt6WebEngineWidgets.so.6', '/lib/x86_64-linux-gnu/libQt6WebEngineWidgets.so.6']]
          : [['libQt6WebEngineCore.so.6', '/usr/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6']],
      ),
    dpkgSearch: (patterns) => {
      searched.push(...patterns)
      return [
        'libqt6webenginewidgets6:amd64: /usr/lib/x86_64-linux-gnu/libQt6WebEngineWidgets.so.6',
        'libqt6webenginecore6:amd64: /usr/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6',
        'libzip4:amd64: /usr/lib/x86_64-linux-gnu/libzip.so.4',
      ].join('\n')
    },
    dpkgQuery: (packages) => packages.map((pkg) => `${pkg}\t${SOURCES[pkg]}\t6.4.2\n`).join(''),
    readCopyright: (pkg) => copyrights[pkg] ?? null,
    ...overrides,
  }
  return system
}

describe('packagesOfLibraries', () => {
  it.each([
    ['a plain answer', ['libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6'], 'libc6'],
    ['a path two architectures share', ['libc6:amd64, libc6:i386: /lib/x86_64-linux-gnu/libc.so.6'], 'libc6'],
    ['a copy outside the library folders loses', ['aaa-debug: /usr/lib/debug/x/libc.so.6', 'libc6:amd64: /usr/lib/x86_64-linux-gnu/libc.so.6'], 'libc6'],
    ['a diversion line is no owner', ['diversion by dash from: /lib/x86_64-linux-gnu/libc.so.6'], undefined],
    ['another soname is ignored', ['libc6:amd64: /lib/x86_64-linux-gnu/libm.so.6'], undefined],
  ])('%s', (_name, lines, owner) => {
    expect(packagesOfLibraries(['libc.so.6'], () => lines.join('\n')).get('libc.so.6')).toBe(owner)
  })

  it('asks for the resolved path on both sides of the merged /usr, and a pattern for the rest', () => {
    const asked: string[] = []
    packagesOfLibraries(['libc.so.6', 'libz.so.1'], (patterns) => (asked.push(...patterns), ''), new Map([['libc.so.6', '/lib/x86_64-linux-gnu/libc.so.6']]))
    expect(asked).toEqual(['/lib/x86_64-linux-gnu/libc.so.6', '/usr/lib/x86_64-linux-gnu/libc.so.6', '*/libz.so.1'])
  })
})

describe('debianComponents', () => {
  it('lists one component per source package with its copyright once, skipping libraries of our own', () => {
    const system = fakeSystem()
    const components = debianComponents(['/bin/a', '/bin/b'], ['nlohmann-json3-dev'], system)
    expect(components.map((c) => [c.name, c.license, c.files.map((f) => f.name)])).toEqual([
      ['libzip', 'see licence text', ['copyright (libzip4)']],
      ['nlohmann-json3', 'MIT License', ['copyright (nlohmann-json3-dev)']],
      ['qt6-webengine', 'GNU Lesser General Public License 3.0 OR GNU General Public License 2.0', ['copyright (libqt6webenginecore6)']],
    ])
    expect(system.searched).not.toContain('*/libQt6WebEngineCore.so.6')
    expect(system.searched).toContain('*/libnolu_own.so')
    const notice = buildOssNotice(components)
    expect(notice.licenseBlocks.find((b) => b.title === 'GNU Lesser General Public License 3.0')?.components).toEqual(['qt6-webengine'])
  })

  it('gives the same notice whatever the order of the programs', () => {
    const one = JSON.stringify(buildOssNotice(debianComponents(['/bin/a', '/bin/b'], ['nlohmann-json3-dev'], fakeSystem())))
    const other = JSON.stringify(buildOssNotice(debianComponents(['/bin/b', '/bin/a'], ['nlohmann-json3-dev'], fakeSystem())))
    expect(other).toBe(one)
  })

  it.each([
    ['a package without a copyright file', { readCopyright: (pkg: string) => (pkg === 'libzip4' ? null : QT_TEXT) }, /libzip4 ships no copyright file/],
    ['a package dpkg does not know', { dpkgQuery: () => '' }, /is not installed/],
  ] as Array<[string, Partial<DebianSystem>, RegExp]>)('stops the build on %s', (_name, overrides, message) => {
    expect(() => debianComponents(['/bin/a', '/bin/b'], ['nlohmann-json3-dev'], fakeSystem(overrides))).toThrow(message)
  })

  it('finds Qt WebEngine behind a real library that links it', () => {
    // The Qt WebEngine widgets library needs the engine's core: an ELF file of this system.
    const components = debianComponents(['/usr/lib/x86_64-linux-gnu/libQt6WebEngineWidgets.so.6'], [])
    const engine = components.find((c) => c.name === 'qt6-webengine')
    expect(engine?.files[0]?.text).toMatch(/qtwebengine/i)
    expect(components.map((c) => c.name)).toEqual(expect.arrayContaining(['qt6-base', 'qt6-webengine']))
  })
})
