// The web side's command wrappers against the native command tables, read as
// data from the C++ sources: every wrapper names a row of the program that
// answers it, and no product module calls a row by a bare name string.

import { readdirSync, readFileSync, statSync } from 'node:fs'
import { join, relative } from 'node:path'
import { afterEach, describe, expect, it } from 'vitest'
import { setBridge, type Bridge } from '../bridge'
import { appCommands, clickCountCommands, menuCommands } from './app'
import { mainWindowCommands, pointerCommands } from './mainWindow'
import { installerCommands, uninstallerCommands } from './setupShells'
import { maintenanceCommands, updateCommands } from './update'
import { windowCommands } from './windows'

const web = join(__dirname, '..', '..')
const src = join(web, '..', 'src')

function filesUnder(dir: string, keep: (path: string) => boolean): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name)
    if (statSync(path).isDirectory()) return name === 'node_modules' ? [] : filesUnder(path, keep)
    return keep(path) ? [path] : []
  })
}

/** The one file of that name under src/ (the setup shells' folders may move). */
function tableFile(name: string): string {
  const found = filesUnder(src, (path) => path.endsWith(`/${name}`))
  expect(found, name).toHaveLength(1)
  return found[0]!
}

/** The row names of a C++ command table: the first argument of every `command(...)` and `answered_later(...)`. */
function rowNames(path: string): Set<string> {
  const text = readFileSync(path, 'utf8')
  return new Set([...text.matchAll(/\b(?:command|answered_later)\(\s*"([a-z_]+)"/g)].map((m) => m[1]!))
}

function names(...areas: Record<string, { command: string }>[]): string[] {
  return areas.flatMap((area) => Object.values(area).map((wrapper) => wrapper.command))
}

const companionRows = rowNames(join(src, 'lib/commands/command_table.cpp'))
const installerRows = rowNames(tableFile('installer_commands.cpp'))
const uninstallerRows = rowNames(tableFile('uninstaller_commands.cpp'))

const companion = names(appCommands, menuCommands, clickCountCommands, updateCommands, maintenanceCommands, windowCommands, mainWindowCommands, pointerCommands)

describe('the command catalogue', () => {
  it('reads the rows of all three tables', () => {
    // A parse that found nothing would let every later check pass.
    for (const rows of [companionRows, installerRows, uninstallerRows]) expect(rows.size).toBeGreaterThan(3)
    expect(companionRows).toContain('set_main_hit_region')
    expect(companionRows).toContain('download_and_open_installer')
    expect(installerRows).toContain('start_silent_nsis_install')
    expect(uninstallerRows).toContain('start_silent_nsis_uninstall')
  })

  it.each([
    ['companion', companion, companionRows],
    ['installer', names(installerCommands), installerRows],
    ['uninstaller', names(uninstallerCommands), uninstallerRows],
  ] as const)('names only rows of the %s table, each once', (_program, wrappers, rows) => {
    expect(wrappers.filter((name) => !rows.has(name))).toEqual([])
    expect(new Set(wrappers).size).toBe(wrappers.length)
  })

  it('has the analytics command in every program, since every page reports its system', () => {
    for (const rows of [companionRows, installerRows, uninstallerRows]) expect(rows).toContain(appCommands.getTrackOsInfo.command)
  })

  it('leaves no product module calling a row by its bare name', () => {
    const rows = new Set([...companionRows, ...installerRows, ...uninstallerRows])
    const product = ['shell', 'pet', 'services', 'analytics', 'pages'].flatMap((dir) =>
      filesUnder(join(web, dir), (path) => /\.(ts|vue)$/.test(path) && !/\.test\.ts$/.test(path) && !path.includes('/shell/commands/')),
    )
    const raw: string[] = []
    for (const path of product) {
      for (const m of readFileSync(path, 'utf8').matchAll(/['"]([a-z_]+)['"]/g))
        if (rows.has(m[1]!)) raw.push(`${relative(web, path)}: ${m[1]}`)
    }
    expect(raw).toEqual([])
  })
})

describe('a wrapper', () => {
  afterEach(() => setBridge(null))

  it("goes through the page's bridge when given no sender", async () => {
    const calls: unknown[][] = []
    setBridge({ invoke: async (...call: unknown[]) => (calls.push(call), 'en') } as unknown as Bridge)
    expect(await appCommands.getInstallerLaunchLocale()).toBe('en')
    await appCommands.saveAppUiLocale({ locale: 'de' })
    expect(calls).toEqual([['get_installer_launch_locale', undefined], ['save_app_ui_locale', { locale: 'de' }]])
  })

  it('sends its row name and arguments through the sender it is given, and no arguments when it takes none', async () => {
    const calls: unknown[][] = []
    const via = { invoke: async (...call: unknown[]) => (calls.push(call), true) }
    expect(await pointerCommands.setMainSwallowMouse({ enabled: true }, via)).toBe(true)
    expect(await windowCommands.closePanelWindow(via)).toBe(true)
    expect(calls).toEqual([['set_main_swallow_mouse', { enabled: true }], ['close_panel_window']])
  })
})
