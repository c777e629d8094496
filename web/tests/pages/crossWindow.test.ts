import { describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowserPerFile } from './browser'
import { answerRootStartup } from './rootStartup'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { standinControl } from './standin'

// Several windows of the program on one fake bus: settings changed in one
// page reach the others, and toasts find the window that can show them.
const { newContext } = useBrowserPerFile()


const ROUTE: Record<string, string> = { main: '#/', panel: '#/panel', login: '#/login', toast: '#/toast' }

async function openProgram(labels: string[], visible: Record<string, boolean> = {}) {
  const context = await newContext()
  const host: FakeIpcHost = await createFakeIpcHost(context, inject('baseUrl'))
  const lines: string[] = []
  const bus = host.bus
  answerRootStartup(bus, labels)
  bus.handle('write_app_log', (args) => void lines.push(String(args.message)))
  bus.handle('show_toast_overlay', () => null)
  bus.handle('plugin:window|is_visible', (args, label) => visible[String(args.label ?? label)] ?? false)
  await context.addInitScript(() => localStorage.setItem('nolumoxle-locale', 'en'))
  const pages: Record<string, Page> = {}
  const errors: string[] = []
  const consoleLines: Record<string, string[]> = {}
  for (const label of labels) {
    const page = await context.newPage()
    consoleLines[label] = []
    page.on('pageerror', (error) => errors.push(`${label}: ${error.message}`))
    page.on('console', (message) => consoleLines[label]!.push(message.text()))
    await host.install(page, label)
    await page.goto(new URL(ROUTE[label]!, inject('baseUrl')).href)
    await page.locator(`[data-page="${label}"]`).waitFor()
    pages[label] = page
  }
  // Let every root install its listeners.
  await pages[labels[0]!]!.waitForTimeout(300)
  return { context, host, bus, pages, errors, lines, consoleLines }
}

const cssVariable = (page: Page, name: string) =>
  page.evaluate((n) => document.documentElement.style.getPropertyValue(n), name)

const localeOf = (page: Page) => page.evaluate("import('/shell/i18n.ts').then((m) => m.i18n.global.locale.value)") as Promise<string>

const emitsOf = (host: FakeIpcHost, event: string) =>
  host.bus.callsTo('plugin:event|emit').filter((call) => call.args.event === event)

describe('settings broadcast across windows', () => {
  it('an opacity set in the panel applies in the other windows and is sent once', async () => {
    const { host, pages, errors } = await openProgram(['main', 'panel', 'login'])
    await pages.panel!.evaluate(`Promise.all([import('/shell/desktopSettings.ts'), import('/shell/settingsBroadcast.ts')]).then(([s, b]) => {
      s.persistDesktopPlimSettings({ windowOpacity: 40 })
      s.applyWindowOpacity(40)
      return b.emitSettingsOpacity(40)
    })`)
    for (const label of ['main', 'login']) {
      await expect.poll(() => cssVariable(pages[label]!, '--window-opacity')).toBe('0.4')
    }
    await pages.main!.waitForTimeout(200)
    expect(emitsOf(host, 'plim-settings-opacity').map((c) => c.label)).toEqual(['panel'])
    // Every window reads the one stored record.
    const stored = await pages.main!.evaluate("import('/shell/desktopSettings.ts').then((m) => m.loadDesktopPlimSettings().windowOpacity)")
    expect(stored).toBe(40)
    expect(errors).toEqual([])
  })

  it('a language chosen in the panel switches every window without being sent back', async () => {
    const { host, pages, errors } = await openProgram(['main', 'panel', 'login'])
    await pages.panel!.evaluate("import('/shell/settingsBroadcast.ts').then((m) => m.setAppLocale('de'))")
    for (const label of ['main', 'panel', 'login']) await expect.poll(() => localeOf(pages[label]!)).toBe('de')
    await pages.main!.waitForTimeout(200)
    expect(emitsOf(host, 'plim-settings-locale').map((c) => [c.label, c.args.payload])).toEqual([['panel', { locale: 'de' }]])
    // The native menus were re-labelled in the new language.
    const menus = host.bus.callsTo('sync_native_menu').map((c) => (c.args.labels as Record<string, string>).quit)
    expect(menus).toContain('Beenden')
    expect(errors).toEqual([])
  })
})

const showToastIn = (page: Page, message: string) =>
  page.evaluate(`import('/services/toast/index.ts').then((m) => m.showToast(${JSON.stringify(message)}))`)

const toastText = (page: Page) => page.evaluate(() => document.querySelector('#my-toast .toast-text')?.textContent ?? null)

describe('toast relay', () => {
  it('a toast from the pet window shows in the visible panel, centred on its content, and not in the toast window', async () => {
    const { pages, bus, errors } = await openProgram(['main', 'panel', 'toast'], { panel: true, toast: true })
    await pages.panel!.evaluate(() => {
      const content = document.createElement('div')
      content.className = 'module-content'
      content.style.cssText = 'position:fixed;left:100px;top:0;width:300px;height:200px'
      document.body.appendChild(content)
    })
    await showToastIn(pages.main!, 'Synthesis successful!')
    await expect.poll(() => toastText(pages.panel!)).toBe('Synthesis successful!')
    const left = await pages.panel!.evaluate(() => document.querySelector<HTMLElement>('#my-toast .toast-wrapper')!.style.left)
    expect(left).toBe('250px')
    expect(await toastText(pages.toast!)).toBeNull()
    expect(await toastText(pages.main!)).toBeNull()
    expect(bus.callsTo('show_toast_overlay').filter((c) => c.label === 'main')).toEqual([])
    expect(errors).toEqual([])
  })

  it('with the panel hidden, the toast window shows it with its code part', async () => {
    const { pages, errors } = await openProgram(['main', 'panel', 'toast'], { panel: false, toast: true })
    await showToastIn(pages.main!, 'Room is full. [80008]')
    await expect.poll(() => toastText(pages.toast!)).toBe('Room is full. ')
    expect(await pages.toast!.evaluate(() => document.querySelector('#my-toast .toast-code')?.textContent)).toBe('[80008]')
    expect(await toastText(pages.panel!)).toBeNull()
    expect(errors).toEqual([])
  })

  it('a silent toast window gets a second round, then the failure is counted', { timeout: 30_000 }, async () => {
    const { pages, host, consoleLines, errors } = await openProgram(['main', 'toast'], { toast: true })
    // The toast window hears the bus but cannot answer on it.
    host.bus.setPermission((label, command) => !(label === 'toast' && command === 'plugin:event|emit'))
    await pages.main!.evaluate("import('/services/toast/index.ts').then((m) => m.showToast('Nobody listens'))")
    await expect.poll(() => consoleLines.main!.some((l) => l.startsWith('[toast] overlay deliver failed')), { timeout: 15_000 }).toBe(true)
    expect(host.bus.callsTo('show_toast_overlay').filter((c) => c.label === 'main')).toHaveLength(2)
    // It was shown all the same: only the acknowledgement is missing.
    expect(await toastText(pages.toast!)).toBe('Nobody listens')
    await pages.main!.evaluate("import('/services/alertReport.ts').then((m) => m.flushAlertReports())")
    await expect
      .poll(() => standinControl(inject('standinOrigin'), 'alert-reports'))
      .toContainEqual(expect.objectContaining({ 'toast:delivery_failed': 1 }))
    expect(errors).toEqual([])
  })
})
