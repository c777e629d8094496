// Builds the open-source notice of what this build ships: the npm packages
// whose modules are in the web bundle (versions from the lockfile, licence
// texts from their own files) and the Debian packages of the shared libraries
// the programs link plus those compiled in (texts from
// /usr/share/doc/<package>/copyright). General blocks gather the components
// of the common licences. A shipped package without a licence text is an
// error: the build stops.

import { execFileSync } from 'node:child_process'
import { existsSync, readdirSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { ISC_TEXT, MIT_TEXT } from './licenceTexts.mjs'

/** Packages that are compiled into the programs rather than linked. */
export const COMPILED_IN_DEBIAN_PACKAGES = ['nlohmann-json3-dev']

const LICENCE_FILE = /^(licen[cs]e|copying|notice)([-._][a-z0-9.]+)?$/i
const COMMON_LICENSES = '/usr/share/common-licenses'

// SPDX ids → the expression words shown and the general block they join.
const SPDX_NAMES = {
  MIT: 'MIT License',
  ISC: 'ISC License',
  'Apache-2.0': 'Apache License 2.0',
  'OFL-1.1': 'SIL Open Font License 1.1',
  'BSD-3-Clause': 'BSD 3-Clause License',
  'BSD-2-Clause': 'BSD 2-Clause License',
  'LGPL-3.0': 'GNU Lesser General Public License 3.0',
  'LGPL-2.1': 'GNU Lesser General Public License 2.1',
  'GPL-2.0': 'GNU General Public License 2.0',
  'GPL-3.0': 'GNU General Public License 3.0',
  // Debian's short names (copyright files)
  'LGPL-3': 'GNU Lesser General Public License 3.0',
  'LGPL-2.1': 'GNU Lesser General Public License 2.1',
  'GPL-2': 'GNU General Public License 2.0',
  'GPL-3': 'GNU General Public License 3.0',
  'MPL-2.0': 'Mozilla Public License 2.0',
  Expat: 'MIT License',
}

function generalBlockTexts() {
  const common = (file) => {
    const path = join(COMMON_LICENSES, file)
    return existsSync(path) ? readFileSync(path, 'utf8') : null
  }
  return [
    ['ISC License', ISC_TEXT],
    ['MIT License', MIT_TEXT],
    ['Apache License 2.0', common('Apache-2.0')],
    ['GNU Lesser General Public License 3.0', common('LGPL-3')],
    ['GNU Lesser General Public License 2.1', common('LGPL-2.1')],
    ['Mozilla Public License 2.0', common('MPL-2.0')],
  ].filter(([, text]) => text)
}

const generalTitles = () => generalBlockTexts().map(([title]) => title)

/** "MIT", "(MIT OR Apache-2.0)" → the shown expression. */
export function licenceExpression(spdx) {
  const text = String(spdx ?? '').trim()
  if (text === '') return ''
  return text.replace(/[A-Za-z0-9.+-]+/g, (word) => (word === 'OR' || word === 'AND' || word === 'WITH' ? word : (SPDX_NAMES[word] ?? word)))
}

// ---- npm ----

function lockPackages(webDir) {
  const lock = JSON.parse(readFileSync(join(webDir, 'package-lock.json'), 'utf8'))
  return Object.entries(lock.packages ?? {}).filter(([path]) => path.startsWith('node_modules/'))
}

/** The lockfile paths ("node_modules/a/node_modules/b") of the packages holding files of the bundle. */
export function bundledPackagePaths(webDir, moduleIds) {
  const root = `${webDir.replace(/\/+$/, '')}/`
  const found = new Set()
  for (const id of moduleIds) {
    const file = id.replace(/^\0/, '').split('?')[0]
    if (!file.startsWith(`${root}node_modules/`)) continue
    const relative = file.slice(root.length)
    const at = relative.lastIndexOf('node_modules/') + 'node_modules/'.length
    const parts = relative.slice(at).split('/')
    const name = parts[0].startsWith('@') ? `${parts[0]}/${parts[1]}` : parts[0]
    found.add(`${relative.slice(0, at)}${name}`)
  }
  return found
}

/** Every package the web interface may ship: the lockfile's non-development entries. */
export function productionPackagePaths(webDir) {
  return new Set(lockPackages(webDir).filter(([, entry]) => !entry.dev).map(([path]) => path))
}

function licenceFiles(dir) {
  return readdirSync(dir)
    .filter((file) => LICENCE_FILE.test(file))
    .sort()
}

/** The licence a README names under its "License" heading (for packages whose manifest names none). */
function readmeLicence(dir) {
  const readme = readdirSync(dir).find((file) => /^readme(\.md)?$/i.test(file))
  if (!readme) return ''
  const match = /^#+\s*licen[cs]e\s*$\s*(?:\(([A-Za-z0-9.-]+)\)|([A-Za-z0-9.-]+))/im.exec(readFileSync(join(dir, readme), 'utf8'))
  return match ? (match[1] ?? match[2]) : ''
}

export function npmComponents(webDir, paths) {
  const entries = new Map(lockPackages(webDir))
  const components = []
  for (const path of [...paths].sort()) {
    const entry = entries.get(path)
    if (!entry) continue
    const dir = join(webDir, path)
    const name = path.slice(path.lastIndexOf('node_modules/') + 'node_modules/'.length)
    const files = existsSync(dir) ? licenceFiles(dir) : []
    const own = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8'))
    const licence = licenceExpression(entry.license ?? own.license ?? readmeLicence(dir))
    // Without a file of its own a package needs a general block for its licence.
    if (files.length === 0 && !generalTitles().some((title) => licence.includes(title))) {
      throw new Error(`oss notice: npm package ${name} ${entry.version} ships no licence text`)
    }
    components.push({
      name,
      version: entry.version,
      license: licence || 'see licence text',
      files: files.map((file) => ({ name: file, text: readFileSync(join(dir, file), 'utf8') })),
    })
  }
  return components
}

// ---- Debian ----

function run(command, args, { partial = false } = {}) {
  try {
    return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 64 << 20 })
  } catch (error) {
    // dpkg -S fails when one of several patterns has no owner; the others are still printed.
    if (partial && typeof error.stdout === 'string') return error.stdout
    throw error
  }
}

/** The sonames an ELF file needs (DT_NEEDED). */
export function neededLibraries(file) {
  return [...run('readelf', ['-d', file]).matchAll(/\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g)].map((m) => m[1])
}

/** Where the dynamic loader finds each library an ELF program needs (`ldd`). */
export function resolvedLibraries(file) {
  const found = new Map()
  for (const match of run('ldd', [file]).matchAll(/^\s*(\S+) => (\/\S+)/gm)) found.set(match[1], match[2])
  return found
}

/** A library path and its twin across the merged /usr (dpkg knows only the one its package ships). */
const pathVariants = (path) => [path, path.startsWith('/usr/') ? path.slice(4) : `/usr${path}`]

/**
 * The Debian binary package of each soname from one `dpkg -S` answer
 * ("pkg:arch: /path/soname" lines); a soname no package holds (a library of
 * our own) is left out. Exact paths are looked up where the loader resolved
 * them (fast), a pattern otherwise. Libraries in the system's library
 * folders win over copies elsewhere, then the first package by name.
 */
export function packagesOfLibraries(sonames, dpkgSearch, resolved = new Map()) {
  if (sonames.length === 0) return new Map()
  const patterns = sonames.flatMap((soname) => (resolved.has(soname) ? pathVariants(resolved.get(soname)) : [`*/${soname}`]))
  const owners = new Map()
  for (const line of dpkgSearch(patterns).split('\n')) {
    const match = /^([^\s:,]+)(?::[a-z0-9-]+)?(?:, [^\s:,]+(?::[a-z0-9-]+)?)*: (\/\S+)$/.exec(line.trim())
    if (!match) continue
    const [, pkg, path] = match
    const soname = path.slice(path.lastIndexOf('/') + 1)
    if (!sonames.includes(soname)) continue
    const rank = /^\/(usr\/)?lib\/([^/]+\/)?[^/]+$/.test(path) ? 0 : 1
    const best = owners.get(soname)
    if (!best || rank < best.rank || (rank === best.rank && pkg < best.pkg)) owners.set(soname, { pkg, rank })
  }
  return new Map([...owners].map(([soname, { pkg }]) => [soname, pkg]))
}

// A short licence name of a machine-readable copyright file ("LGPL-3 or GPL-2",
// "GPL-2+ with OpenSSL exception"), not the first words of a licence's prose.
const SHORT_LICENCE = /^[\w.+/-]+(\s+(or|and)\s+[\w.+/-]+)*(\s+with\s+[\w .+-]+)?$/i

function copyrightLicence(text) {
  const stanza = /^Files:\s*\*\s*$[\s\S]*?^License:\s*(.+)$/m.exec(text)
  const first = (stanza?.[1] ?? /^License:\s*(.+)$/m.exec(text)?.[1] ?? '').trim()
  if (!SHORT_LICENCE.test(first)) return ''
  return licenceExpression(first.replace(/\s+or\s+/gi, ' OR ').replace(/\s+and\s+/gi, ' AND '))
}

/** What the Debian part reads from the system; tests give their own. */
export const debianSystem = {
  neededLibraries,
  resolvedLibraries,
  dpkgSearch: (patterns) => run('dpkg', ['-S', ...patterns], { partial: true }),
  /** "package\tsource\tversion" lines of installed packages. */
  dpkgQuery: (packages) => run('dpkg-query', ['-W', '-f', '${Package}\t${source:Package}\t${Version}\n', ...packages]),
  readCopyright: (pkg) => {
    const path = join('/usr/share/doc', pkg, 'copyright')
    return existsSync(path) ? readFileSync(path, 'utf8') : null
  },
}

/**
 * The Debian packages of the libraries the ELF files need and of those
 * compiled in, one component per source package with the copyright file of
 * each of its binary packages.
 */
export function debianComponents(elfFiles, compiledIn = COMPILED_IN_DEBIAN_PACKAGES, system = debianSystem) {
  const sonames = [...new Set(elfFiles.flatMap((file) => system.neededLibraries(file)))].sort()
  const resolved = new Map(elfFiles.flatMap((file) => [...system.resolvedLibraries(file)]))
  const packages = [...new Set([...compiledIn, ...packagesOfLibraries(sonames, system.dpkgSearch, resolved).values()])].sort()
  const installed = new Map()
  for (const line of system.dpkgQuery(packages).split('\n')) {
    const [pkg, source, version] = line.split('\t')
    if (pkg && version) installed.set(pkg, { source: source || pkg, version })
  }
  const bySource = new Map()
  for (const pkg of packages) {
    const facts = installed.get(pkg)
    if (!facts) throw new Error(`oss notice: Debian package ${pkg} is not installed`)
    const text = system.readCopyright(pkg)
    if (text === null) throw new Error(`oss notice: Debian package ${pkg} ships no copyright file`)
    const file = { name: `copyright (${pkg})`, text }
    const known = bySource.get(facts.source)
    // Binary packages of one source usually share one copyright file.
    if (known) {
      if (!known.files.some((f) => f.text === text)) known.files.push(file)
      continue
    }
    bySource.set(facts.source, { name: facts.source, version: facts.version, license: copyrightLicence(text) || 'see licence text', files: [file] })
  }
  return [...bySource.values()].sort((a, b) => a.name.localeCompare(b.name))
}

// ---- the notice ----

export function buildOssNotice(shipped) {
  const components = [...shipped].sort((a, b) => a.name.toLowerCase().localeCompare(b.name.toLowerCase()) || a.name.localeCompare(b.name))
  const seen = new Set()
  const unique = components.filter((c) => (seen.has(c.name) ? false : seen.add(c.name)))
  const general = generalBlockTexts()
    .map(([title, text]) => ({ title, components: unique.filter((c) => c.license.includes(title)).map((c) => c.name), text }))
    .filter((block) => block.components.length > 0)
  const own = unique.flatMap((c) => c.files.map((file) => ({ title: `${c.name} ${c.version} — ${file.name}`, components: [c.name], text: file.text })))
  return {
    components: unique.map((c) => ({ name: c.name, license: c.license })),
    licenseBlocks: [...general, ...own],
  }
}

