import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'

// Route, page marker and the window that shows it in the programs.
const ROUTES: Array<[string, string, string]> = [
  ['#/', 'main', 'main'],
  ['#/panel', 'panel', 'panel'],
  ['#/login', 'login', 'login'],
  ['#/update', 'update', 'update'],
  ['#/toast', 'toast', 'toast'],
  ['#/oss-notice', 'oss-notice', 'oss-notice'],
  ['#/about', 'about', 'about'],
  ['#/installer', 'installer', 'installer-shell'],
  ['#/uninstaller', 'uninstaller', 'uninstaller-shell'],
]

let browser: Browser

beforeAll(async () => {
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
})

/** The native commands every window's start-up may call, answered as the main program does. */
function answerStartupCommands(host: FakeIpcHost): string[] {
  const lines: string[] = []
  host.bus.handle('write_app_log', (args) => void lines.push(String(args.message)))
  host.bus.handle('get_installer_launch_locale', () => null)
  host.bus.handle('save_app_ui_locale', () => null)
  host.bus.handle('plugin:window|get_all_windows', () => ['main'])
  host.bus.handle('plugin:window|set_title', () => null)
  return lines
}

function collectErrors(page: Page): string[] {
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  return errors
}

describe('every route inside the program', () => {
  let context: BrowserContext
  let host: FakeIpcHost

  beforeAll(async () => {
    context = await browser.newContext()
    host = await createFakeIpcHost(context, inject('baseUrl'))
    answerStartupCommands(host)
  })

  afterAll(async () => {
    await context?.close()
  })

  it.each(ROUTES)('%s mounts its page without a script error', async (route, page, label) => {
    const tab = await context.newPage()
    const errors = collectErrors(tab)
    await host.install(tab, label)
    await tab.goto(new URL(route, inject('baseUrl')).href)
    await tab.locator(`[data-page="${page}"]`).waitFor()
    // Let the window's start-up (listeners, first probes) settle before judging.
    await tab.waitForTimeout(300)
    expect(errors).toEqual([])
    await tab.close()
  })

  it('only the installer and uninstaller pages keep no language record', async () => {
    const saves = host.bus.callsTo('save_app_ui_locale').map((c) => c.label)
    expect(new Set(saves)).toEqual(new Set(['main', 'panel', 'login', 'update', 'toast', 'oss-notice', 'about']))
  })
})

describe('every route in a plain browser', () => {
  it.each(ROUTES)('%s mounts without the native bridge and says why nothing native runs', async (route, page) => {
    const context = await browser.newContext()
    const tab = await context.newPage()
    const errors = collectErrors(tab)
    const console: string[] = []
    tab.on('console', (message) => console.push(message.text()))
    await tab.goto(new URL(route, inject('baseUrl')).href)
    await tab.locator(`[data-page="${page}"]`).waitFor()
    await expect.poll(() => console.some((text) => text.includes('no native window label'))).toBe(true)
    expect(errors).toEqual([])
    await context.close()
  })
})
