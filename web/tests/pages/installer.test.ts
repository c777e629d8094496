import { mkdirSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { standinControl } from './standin'

// The installer page in Chromium against a fake installer shell.

interface Status {
  phase: string
  percent: number
  message: string
}

interface Shell {
  host: FakeIpcHost
  page: Page
  status: Status
}

interface ShellOptions {
  /** The local data folder the path lookup answers with; a function may wait or fail. */
  dataFolder?: () => Promise<string>
  languages?: unknown
  otaUpdate?: boolean
  existing?: boolean
  inspectError?: string
  launchError?: string
  storage?: Record<string, string>
}

const SCREENSHOTS = process.env.NOLU_SCREENSHOT_DIR ?? join(tmpdir(), 'nolu-installer-screens')
mkdirSync(SCREENSHOTS, { recursive: true })

let browser: Browser
const contexts: BrowserContext[] = []

beforeAll(async () => {
  browser = await launchChromium()
  // The first visit has the dev server compile the page's modules: outside any test's time limit.
  const context = await browser.newContext()
  const page = await context.newPage()
  await page.goto(new URL('#/installer', inject('baseUrl')).href)
  await page.locator('[data-page="installer"]').waitFor({ timeout: 60_000 })
  await context.close()
})

afterAll(async () => {
  await browser?.close()
})

afterEach(async () => {
  for (const context of contexts.splice(0)) await context.close()
})

async function newContext(storage: Record<string, string> = {}): Promise<BrowserContext> {
  const context = await browser.newContext({ viewport: { width: 720, height: 456 } })
  contexts.push(context)
  await context.addInitScript((items: Record<string, string>) => {
    if (sessionStorage.getItem('seeded')) return
    sessionStorage.setItem('seeded', '1')
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value)
  }, storage)
  return context
}

async function openInstaller(options: ShellOptions = {}): Promise<Shell> {
  const context = await newContext(options.storage)
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  const shell = { host, status: { phase: 'idle', percent: 0, message: '等待安装' } } as Shell
  const bus = host.bus
  bus.handle('get_track_os_info', () => ({ os: 'Linux', osVersion: '6.1.0' }))
  bus.handle('plugin:app|version', () => '1.0.4')
  bus.handle('get_preferred_system_ui_languages', () => options.languages ?? [])
  bus.handle('get_installer_launch_mode', () => ({ otaUpdate: options.otaUpdate ?? false }))
  bus.handle('plugin:path|resolve_directory', () => (options.dataFolder ? options.dataFolder() : '/home/u/.local/share'))
  bus.handle('inspect_install_directory', () => {
    if (options.inspectError) throw options.inspectError
    return { hasExistingInstallation: options.existing ?? false }
  })
  bus.handle('start_silent_nsis_install', () => {
    shell.status = { phase: 'preparing', percent: 5, message: '正在准备安装' }
    return null
  })
  bus.handle('get_silent_nsis_status', () => shell.status)
  bus.handle('launch_installed_app', () => {
    if (options.launchError) throw options.launchError
    return null
  })
  for (const command of ['minimize', 'close', 'set_size', 'start_dragging']) bus.handle(`plugin:window|${command}`, () => null)
  bus.handle('plugin:dialog|open', () => '/home/u/Apps')
  bus.handle('plugin:opener|open_url', () => null)
  shell.page = await host.openWindow('installer-shell', '#/installer')
  await shell.page.locator('[data-page="installer"]').waitFor()
  return shell
}

const pageName = (page: Page) => page.locator('[data-page="installer"]').getAttribute('data-installer-page')
const dialogName = async (page: Page) =>
  (await page.locator('[data-dialog]').count()) ? page.locator('[data-dialog]').getAttribute('data-dialog') : null

async function complete(shell: Shell): Promise<void> {
  // The shell's start (the first or a retry's) sets the status to preparing: completed comes after it.
  await expect.poll(() => shell.status.phase).toBe('preparing')
  shell.status = { phase: 'completed', percent: 100, message: '安装完成' }
  await expect.poll(() => pageName(shell.page), { timeout: 10_000 }).toBe('success')
}

describe('installing', () => {
  it('the agreement dialog, then agreeAndContinue installs with one click event', async () => {
    await standinControl(inject('standinOrigin'), 'collector', undefined, 'DELETE')
    // A folder with an installation keeps the install page up after agreeing, so the box can be seen.
    const shell = await openInstaller({ existing: true })
    await shell.page.click('[data-action="install"]')
    expect(await dialogName(shell.page)).toBe('agreement')
    expect(shell.host.bus.callsTo('inspect_install_directory')).toHaveLength(0)
    await shell.page.click('[data-action="agree-and-continue"]')
    await expect.poll(() => dialogName(shell.page)).toBe('existing-directory')
    expect(shell.host.bus.callsTo('inspect_install_directory')).toHaveLength(1)
    expect(await shell.page.isChecked('[data-action="agree"]')).toBe(true)
    await shell.page.click('[data-action="continue-install"]')
    await expect.poll(() => pageName(shell.page)).toBe('progress')
    expect(await dialogName(shell.page)).toBeNull()
    const [start] = shell.host.bus.callsTo('start_silent_nsis_install')
    expect(start?.args).toEqual({
      payload: {
        installPath: '/home/u/.local/share/NoluMoxleGlobal',
        createDesktopShortcut: true,
        createStartMenuShortcut: true,
        domestic: false,
        locale: 'en',
        otaUpdate: false,
      },
    })
    const events = async () => {
      const state = (await standinControl(inject('standinOrigin'), 'collector')) as {
        accepted: Array<{ item: { '#event_name': string } }>
      }
      return state.accepted.map(({ item }) => item['#event_name'])
    }
    await expect.poll(async () => (await events()).includes('install_begin'), { timeout: 15_000 }).toBe(true)
    expect((await events()).filter((name) => name === 'install_click')).toHaveLength(1)
  })

  it('a folder with an installation asks first; continue installs, change opens the picker', async () => {
    const shell = await openInstaller({ existing: true })
    await shell.page.click('[data-action="agree"]')
    await shell.page.click('[data-action="install"]')
    expect(await dialogName(shell.page)).toBe('existing-directory')
    await shell.page.screenshot({ path: join(SCREENSHOTS, 'page-existing-directory-en.png') })
    await shell.page.click('[data-action="change-directory"]')
    await expect.poll(() => shell.host.bus.callsTo('plugin:dialog|open').length).toBe(1)
    expect(shell.host.bus.callsTo('plugin:dialog|open')[0]?.args).toEqual({
      options: {
        directory: true,
        multiple: false,
        defaultPath: '/home/u/.local/share/NoluMoxleGlobal',
        title: 'Select Installation Directory',
      },
    })
    expect(await pageName(shell.page)).toBe('install')
    expect(await dialogName(shell.page)).toBeNull()
    expect(await shell.page.evaluate(() => localStorage.getItem('installer-install-directory'))).toBe('/home/u/Apps/NoluMoxleGlobal')
    await shell.page.click('[data-action="install"]')
    await shell.page.click('[data-action="continue-install"]')
    await expect.poll(() => pageName(shell.page)).toBe('progress')
    const [start] = shell.host.bus.callsTo('start_silent_nsis_install')
    expect((start?.args.payload as { installPath: string }).installPath).toBe('/home/u/Apps/NoluMoxleGlobal')
  })

  it('says the default folder is being looked up and keeps install disabled until it is known', async () => {
    let answer: (folder: string) => void = () => {}
    const shell = await openInstaller({ dataFolder: () => new Promise((resolve) => (answer = resolve)) })
    const install = shell.page.locator('[data-action="install"]')
    const folder = shell.page.locator('[data-field="install-directory"]')
    await shell.page.click('[data-action="custom"]')
    expect(await folder.textContent()).toBe('Finding the installation folder…')
    expect(await install.isDisabled()).toBe(true)
    await shell.page.click('[data-action="agree"]')
    await install.click({ force: true })
    expect(shell.host.bus.callsTo('inspect_install_directory')).toHaveLength(0)
    answer('/home/u/.local/share')
    await expect.poll(() => folder.textContent()).toBe('/home/u/.local/share/NoluMoxleGlobal')
    expect(await install.isDisabled()).toBe(false)
    await install.click()
    await expect.poll(() => pageName(shell.page)).toBe('progress')
  })

  it('a failed folder lookup asks for a folder and installs only once one is chosen', async () => {
    const shell = await openInstaller({ dataFolder: () => Promise.reject('no such folder') })
    const folder = shell.page.locator('[data-field="install-directory"]')
    await expect.poll(() => folder.textContent()).toBe('Choose an installation folder')
    expect(await shell.page.locator('[data-action="install"]').isDisabled()).toBe(true)
    await shell.page.click('[data-action="browse"]')
    await expect.poll(() => folder.textContent()).toBe('/home/u/Apps/NoluMoxleGlobal')
    expect(await shell.page.locator('[data-action="install"]').isDisabled()).toBe(false)
  })

  it('a path code from the folder check is a notice in the installation form', async () => {
    const shell = await openInstaller({ inspectError: 'INSTALL_PATH_ROOT' })
    await shell.page.click('[data-action="agree"]')
    await shell.page.click('[data-action="install"]')
    expect(await dialogName(shell.page)).toBe('notice')
    expect(await shell.page.textContent('[data-field="notice"]')).toBe(
      'Installation failed: You cannot install directly in the root of a drive or network share. Please select a subfolder.',
    )
    expect(await pageName(shell.page)).toBe('install')
    expect(shell.host.bus.callsTo('start_silent_nsis_install')).toHaveLength(0)
  })

  it.each([
    ['INSTALL_PATH_TOO_LONG', 'The installation path is too long. Please choose a shorter one.'],
    [
      'INSTALL_PATH_ACCESS_DENIED',
      'You do not have permission to install in the selected folder. Please choose another folder.',
    ],
  ])('a run that cannot reach the folder says why (%s)', async (code, text) => {
    const shell = await openInstaller()
    await shell.page.click('[data-action="agree"]')
    await shell.page.click('[data-action="install"]')
    await expect.poll(() => shell.status.phase).toBe('preparing')
    shell.status = { phase: 'failed', percent: 0, message: code }
    await expect.poll(() => pageName(shell.page)).toBe('failed')
    expect(await shell.page.textContent('[role="alert"]')).toBe(`Installation failed: ${text}`)
  })

  it('started for an over-the-air update it installs at once and launches the program', async () => {
    const shell = await openInstaller({ otaUpdate: true })
    await expect.poll(() => pageName(shell.page)).toBe('progress')
    expect(await dialogName(shell.page)).toBeNull()
    const [start] = shell.host.bus.callsTo('start_silent_nsis_install')
    expect((start?.args.payload as { otaUpdate: boolean }).otaUpdate).toBe(true)
    await complete(shell)
    expect(shell.host.bus.callsTo('launch_installed_app')).toHaveLength(0)
    await expect.poll(() => shell.host.bus.callsTo('launch_installed_app').length, { timeout: 5000 }).toBe(1)
    expect(shell.host.bus.callsTo('launch_installed_app')[0]?.args).toEqual({ locale: 'en' })
    await expect.poll(() => shell.host.bus.callsTo('plugin:window|close').length).toBe(1)
  })
})

describe('closing', () => {
  it('asks on install and failed, does nothing while installing, closes at once on success', async () => {
    const shell = await openInstaller()
    await shell.page.click('[data-action="close"]')
    expect(await dialogName(shell.page)).toBe('exit-confirm')
    await shell.page.click('[data-action="cancel"]')
    expect(shell.host.bus.callsTo('plugin:window|close')).toHaveLength(0)

    await shell.page.click('[data-action="agree"]')
    await shell.page.click('[data-action="install"]')
    await expect.poll(() => pageName(shell.page)).toBe('progress')
    expect(await shell.page.isDisabled('[data-action="close"]')).toBe(true)
    expect(await shell.page.getAttribute('[data-action="close"]', 'aria-label')).toBe('安装中不可关闭')

    shell.status = { phase: 'failed', percent: 0, message: 'INSTALL_PROCESS_FAILED' }
    await expect.poll(() => pageName(shell.page)).toBe('failed')
    expect(await shell.page.textContent('[role="alert"]')).toBe(
      'Installation failed: The installer did not complete successfully. Please try again.',
    )
    expect(await shell.page.getAttribute('[data-action="close"]', 'aria-label')).toBe('Close')
    await shell.page.click('[data-action="close"]')
    expect(await dialogName(shell.page)).toBe('exit-confirm')
    await shell.page.click('[data-action="cancel"]')

    await shell.page.click('[data-action="retry"]')
    await expect.poll(() => pageName(shell.page)).toBe('progress')
    await complete(shell)
    await shell.page.click('[data-action="close"]')
    expect(await dialogName(shell.page)).toBeNull()
    await expect.poll(() => shell.host.bus.callsTo('plugin:window|close').length).toBe(1)
  })

  it('a refused close returns to the root route', async () => {
    const shell = await openInstaller()
    shell.host.bus.handle('plugin:window|close', () => {
      throw 'command plugin:window|close not allowed'
    })
    await shell.page.click('[data-action="close"]')
    await shell.page.click('[data-action="confirm"]')
    await expect.poll(() => shell.page.evaluate(() => location.hash)).toBe('#/')
  })
})

describe('language', () => {
  it('the system languages pick the first known one; English is skipped', async () => {
    const shell = await openInstaller({ languages: ['zh-CN', 'en-US', 'ja-JP'] })
    await expect.poll(() => shell.page.textContent('[data-action="install"]')).toBe('インストール')
    expect(await shell.page.evaluate(() => localStorage.getItem('installer-ui-locale'))).toBeNull()
  })

  it('a saved choice is not asked about', async () => {
    const shell = await openInstaller({ languages: ['ja-JP'], storage: { 'installer-ui-locale': 'de' } })
    await expect.poll(() => shell.page.textContent('[data-action="install"]')).toBe('Installieren')
    expect(shell.host.bus.callsTo('get_preferred_system_ui_languages')).toHaveLength(0)
  })

  it('a choice made during the lookup wins over its reply', async () => {
    let answer: (languages: string[]) => void = () => {}
    const pending = new Promise<string[]>((resolve) => (answer = resolve))
    const shell = await openInstaller({ languages: pending })
    await expect.poll(() => shell.host.bus.callsTo('get_preferred_system_ui_languages').length).toBe(1)
    await shell.page.click('.installer-language-trigger')
    await shell.page.click('[data-locale="th"]')
    answer(['ko-KR'])
    await expect.poll(() => shell.host.bus.callsTo('get_installer_launch_mode').length).toBe(1)
    expect(await shell.page.textContent('[data-action="install"]')).toBe('ติดตั้ง')
    expect(await shell.page.evaluate(() => localStorage.getItem('installer-ui-locale'))).toBe('th')
    expect(await shell.page.locator('[role="listbox"]').count()).toBe(0)
  })
})

describe('launching', () => {
  it.each([
    ['APP_LAUNCH_FAILED', 'success', 'Failed to launch: The system could not launch the app. Please try again.'],
    ['INSTALL_NOT_COMPLETED', 'success', 'Failed to launch: Installation is not complete. Please finish installing before launching the app.'],
    ['INSTALL_MAIN_BINARY_MISSING', 'failed', 'Installation failed: The application was not found in the target installation folder. Please reinstall it.'],
  ])('%s leaves the page on %s', async (code, page, text) => {
    const shell = await openInstaller({ launchError: code })
    await shell.page.click('[data-action="agree"]')
    await shell.page.click('[data-action="install"]')
    await complete(shell)
    await shell.page.click('[data-action="launch"]')
    if (page === 'success') {
      await expect.poll(() => dialogName(shell.page)).toBe('notice')
      expect(await shell.page.textContent('[data-field="notice"]')).toBe(text)
    } else {
      await expect.poll(() => pageName(shell.page)).toBe('failed')
      expect(await shell.page.textContent('[role="alert"]')).toBe(text)
    }
    expect(await pageName(shell.page)).toBe(page)
    expect(shell.host.bus.callsTo('plugin:window|close')).toHaveLength(0)
  })
})

describe('outside the program', () => {
  it('the preview runs 4.5 s, the launch shows its notice and the links open in a new context', async () => {
    const context = await newContext()
    const page = await context.newPage()
    await page.goto(new URL('#/installer', inject('baseUrl')).href)
    await page.locator('[data-page="installer"]').waitFor()
    const popup = context.waitForEvent('page')
    await page.click('[data-link="terms"]')
    expect((await popup).url()).toMatch(/\/pro\/agreement\/common\/language_en\/terms_of_service$/)
    expect(await page.isChecked('[data-action="agree"]')).toBe(false)
    await page.click('[data-action="agree"]')
    const started = Date.now()
    await page.click('[data-action="install"]')
    await expect.poll(() => pageName(page)).toBe('progress')
    await expect.poll(() => pageName(page), { timeout: 15_000 }).toBe('success')
    expect(Date.now() - started).toBeGreaterThanOrEqual(4000)
    await page.click('[data-action="launch"]')
    await expect.poll(() => page.textContent('[data-field="notice"]')).toBe(
      'Demo complete: the installed application will launch here in the release build.',
    )
  })
})

describe('screenshots', () => {
  it.each(['en', 'jp', 'th'])('every page and dialog in %s', async (locale) => {
    const shell = await openInstaller({ storage: { 'installer-ui-locale': locale }, launchError: 'APP_LAUNCH_FAILED' })
    const shot = (name: string) => shell.page.screenshot({ path: join(SCREENSHOTS, `page-${name}-${locale}.png`) })
    await shell.page.waitForTimeout(300)
    await shot('install')
    await shell.page.click('.installer-language-trigger')
    await shot('language-list')
    await shell.page.click('.installer-language-trigger')
    await shell.page.click('[data-action="install"]')
    await shot('agreement')
    await shell.page.click('[data-action="later"]')
    await shell.page.click('[data-action="close"]')
    await shot('exit-confirm')
    await shell.page.click('[data-action="cancel"]')
    await shell.page.click('[data-action="agree"]')
    await shell.page.click('[data-action="install"]')
    shell.status = { phase: 'installing', percent: 42, message: '正在安装' }
    await shell.page.waitForTimeout(1500)
    await shot('progress')
    shell.status = { phase: 'failed', percent: 0, message: 'INSTALL_FILE_REPLACE_FAILED' }
    await expect.poll(() => pageName(shell.page)).toBe('failed')
    await shot('failed')
    await shell.page.click('[data-action="retry"]')
    await complete(shell)
    await shot('success')
    await shell.page.click('[data-action="launch"]')
    await expect.poll(() => dialogName(shell.page)).toBe('notice')
    await shot('notice')
  })
})
