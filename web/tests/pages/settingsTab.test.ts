import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import type { ViteDevServer } from 'vite'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { answerPetAndPanel } from './petPanelBus'
import { DEFAULT_SHORTCUTS } from './rootStartup'
import { startInlandPageServer } from './serve'
import { standinControl } from './standin'

// The settings tab in the panel window beside the pet page in "main", on one
// fake bus, against the stand-in service.
let browser: Browser
const contexts: BrowserContext[] = []
const programs: Program[] = []
const SHOTS = process.env.PANEL_SHOTS_DIR ?? ''

beforeAll(async () => {
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
})

afterEach(async () => {
  const errors = programs.splice(0).flatMap((program) => program.errors)
  for (const context of contexts.splice(0)) await context.close()
  expect(errors).toEqual([])
  await standinControl(inject('standinOrigin'), 'reset', {})
})

interface Program {
  host: FakeIpcHost
  main: Page
  panel: Page
  errors: string[]
  console: string[]
  shortcuts: Record<string, { modifiers: number; key: number }>
}

async function logIn(cuid: string): Promise<string> {
  const origin = inject('standinOrigin')
  const accounts = (await standinControl(origin, 'auth-accounts')) as Array<{ cuid: string; accessToken: string; players: Array<{ playerId: number; serverId: string }> }>
  const account = accounts.find((a) => a.cuid === cuid)!
  const player = account.players[0] ?? { playerId: 0, serverId: '0' }
  const response = await fetch(`${origin}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ cuid, accessToken: account.accessToken, ...player }),
  })
  return (await response.json()).data.token as string
}

async function openProgram(options: { token?: string; baseUrl?: string } = {}): Promise<Program> {
  const baseUrl = options.baseUrl ?? inject('baseUrl')
  const context = await browser.newContext({ viewport: { width: 1100, height: 900 } })
  contexts.push(context)
  // Two whole pages load here: on two busy cores a first load can take half a minute.
  context.setDefaultNavigationTimeout(90_000)
  context.setDefaultTimeout(90_000)
  const host = await createFakeIpcHost(context, baseUrl)
  const bus = host.bus
  const shortcuts = { ...DEFAULT_SHORTCUTS }
  await answerPetAndPanel(context, bus, ['main', 'panel'])
  for (const command of [
    'open_oss_notice_window',
    'open_login_window',
    'apply_main_window_position',
    'plugin:window|start_dragging',
    'set_shortcut_capture',
    'close_panel_window',
    'raise_panel_window_above_pets',
    'set_panel_window_collapsed',
    'save_cumulative_click_count',
    'plugin:opener|open_url',
  ])
    bus.handle(command, () => null)
  bus.handle('is_elevated_autostart_enabled', () => false)
  bus.handle('get_app_shortcuts', () => shortcuts)
  bus.handle('set_app_shortcuts', (args) => Object.assign(shortcuts, args.config as object) && null)
  if (options.token) {
    await context.addCookies([
      { name: 'fendral_infoToken', value: options.token, url: baseUrl },
      { name: 'fendral_lastLoginTime', value: String(Math.floor((Date.now() + 6 * 86_400_000) / 1000)), url: baseUrl },
    ])
  }
  await context.addInitScript(() => {
    // Every toast this window shows, in order.
    const seen: string[] = []
    ;(window as unknown as { __toasts: string[] }).__toasts = seen
    new MutationObserver(() => {
      const box = document.getElementById('my-toast')
      const text = box?.textContent?.trim()
      if (text && seen[seen.length - 1] !== text) seen.push(text)
    }).observe(document, { childList: true, subtree: true, characterData: true })
  })
  const errors: string[] = []
  const consoleLines: string[] = []
  const open = async (label: string, route: string) => {
    const page = await context.newPage()
    page.on('pageerror', (error) => errors.push(`${label}: ${error.message}`))
    page.on('console', (message) => {
      consoleLines.push(`${label}: ${message.text()}`)
      if (process.env.SETTINGS_DEBUG) console.log(`[${label}]`, message.text())
    })
    await host.install(page, label)
    await page.goto(new URL(route, baseUrl).href)
    await page.locator(`[data-page="${label}"]`).waitFor()
    return page
  }
  const main = await open('main', '#/')
  const panel = await open('panel', '#/panel')
  if (options.token) await main.locator('.pet-info__count').waitFor()
  const program = { host, main, panel, errors, console: consoleLines, shortcuts }
  programs.push(program)
  await host.emitFromNative('dock-open-panel', 'setting', 'main')
  await panel.locator('.settings-tab').waitFor()
  // The tab has opened once it pinned the pet window (the pet page's own start places that window too, earlier).
  await expect.poll(() => host.bus.callsTo('apply_main_window_position').filter((c) => c.label === 'panel').length).toBeGreaterThan(0)
  return program
}

const emitted = (program: Program, event: string, from?: string) =>
  program.host.bus
    .callsTo('plugin:event|emit')
    .filter((call) => call.args.event === event && (!from || call.label === from))
    .map((call) => call.args.payload)

const opacityVariable = (page: Page) => page.evaluate(() => document.documentElement.style.getPropertyValue('--window-opacity'))

const storedSettings = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('nolumoxle-settings') ?? '{}'))

async function shoot(page: Page, name: string): Promise<void> {
  if (SHOTS) await page.screenshot({ path: `${SHOTS}/${name}.png` })
}

async function redeemLog(): Promise<Array<{ cuid: string; code: string }>> {
  return (await standinControl(inject('standinOrigin'), 'redeem-log')) as Array<{ cuid: string; code: string }>
}

/** The page's current text of a key (the remote dictionary may have replaced the built-in one). */
const textOf = (page: Page, key: string) => page.evaluate(`import('/shell/i18n.ts').then((m) => m.i18n.global.t('${key}'))`) as Promise<string>

const toastsOf = (page: Page) => page.evaluate(() => (window as unknown as { __toasts: string[] }).__toasts.slice())

async function toastShown(page: Page, key: string): Promise<void> {
  const text = await textOf(page, key)
  // An error toast ends with the code and request id in brackets.
  await expect.poll(async () => (await toastsOf(page)).some((shown) => shown === text || shown.startsWith(`${text}[`)), { message: `toast ${text}` }).toBe(true)
}

/** Presses the pet-scale slider in its middle and moves it to `fraction` of its width, still held. */
async function pressScaleSlider(panel: Page, fraction: number): Promise<void> {
  const slider = panel.locator('[data-row="pet-scale"] input[type="range"]')
  await slider.scrollIntoViewIfNeeded()
  const box = (await slider.boundingBox())!
  await panel.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
  await panel.mouse.down()
  await panel.mouse.move(box.x + box.width * fraction, box.y + box.height / 2, { steps: 4 })
}

describe('the settings tab', { timeout: 90_000 }, () => {
  it('a changed setting reaches the pet page in main', async () => {
    const program = await openProgram()
    const { panel, main, host } = program
    await shoot(panel, 'settings-logged-out')
    await panel.locator('.settings-tab__legal').scrollIntoViewIfNeeded()
    await shoot(panel, 'settings-logged-out-foot')
    expect(await panel.locator('.settings-tab__links a').allTextContents()).toContain('About Nolu Moxle')
    await panel.locator('[data-row="taskbar-icon"] .ui-switch').click()
    await expect.poll(() => host.bus.callsTo('set_main_skip_taskbar').filter((c) => c.label === 'main').map((c) => c.args)).toContainEqual({ skip: true })
    const slider = panel.locator('[data-row="opacity"] input[type="range"]')
    await slider.focus()
    for (let i = 0; i < 3; i += 1) await panel.keyboard.press('ArrowLeft')
    await expect.poll(() => opacityVariable(main)).toBe('0.97')
    expect(emitted(program, 'plim-settings-opacity', 'panel')).toEqual([{ opacityPercent: 99 }, { opacityPercent: 98 }, { opacityPercent: 97 }])
    // The panel takes the opacity as its page variable too; only the pet's styles read it.
    expect(await opacityVariable(panel)).toBe('0.97')
    expect(await panel.locator('.settings-tab').evaluate((el) => getComputedStyle(el.closest('[data-page="panel"]')!).opacity)).toBe('1')
    expect(await storedSettings(main)).toMatchObject({ windowOpacity: 97, showTaskbarIcon: false })
    // The tray turns game mode on: the switch follows without sending it back.
    await host.emitFromNative('plim-settings-game-mode', { enabled: true })
    await expect.poll(() => panel.locator('[data-row="game-mode"] input[type="checkbox"]').isChecked()).toBe(true)
    // The tray's opacity choice reaches the panel page without an echo.
    await host.emitFromNative('plim-settings-opacity', { opacityPercent: 50 })
    await expect.poll(() => opacityVariable(panel)).toBe('0.5')
    await expect.poll(() => panel.locator('[data-row="opacity"] input[type="range"]').inputValue()).toBe('50')
    await panel.waitForTimeout(200)
    expect(emitted(program, 'plim-settings-game-mode', 'panel')).toEqual([])
    expect(emitted(program, 'plim-settings-opacity', 'panel')).toHaveLength(3)
  })

  it('records a hotkey: Ctrl+K for game mode', async () => {
    const program = await openProgram()
    const { panel } = program
    const field = panel.locator('.shortcut-input[data-action="gameMode"] input')
    await expect.poll(() => field.isDisabled()).toBe(false)
    await field.click()
    await expect.poll(() => program.host.bus.callsTo('set_shortcut_capture').map((c) => c.args.active)).toEqual([true])
    await panel.keyboard.down('Control')
    await expect.poll(() => field.inputValue()).toBe('Ctrl')
    await panel.keyboard.down('k')
    await expect.poll(() => field.inputValue()).toBe('Ctrl+K')
    await shoot(panel, 'settings-recording-key')
    await panel.keyboard.up('k')
    await panel.keyboard.up('Control')
    await expect.poll(() => program.shortcuts.gameMode).toEqual({ modifiers: 2, key: 75 })
    await expect.poll(() => field.inputValue()).toBe('Ctrl+K')
    expect(program.host.bus.callsTo('set_shortcut_capture').map((c) => c.args.active)).toEqual([true, false])
  })

  it('redemption of a guest opens the login window without a request', async () => {
    const program = await openProgram()
    // The panel's own window calls of its opening (raised above the pets, sized) are in before the count starts.
    await expect
      .poll(() => program.host.bus.calls.filter((c) => c.label === 'panel').map((c) => c.command))
      .toEqual(expect.arrayContaining(['raise_panel_window_above_pets', 'set_panel_window_collapsed']))
    program.host.bus.clearCalls()
    await program.panel.locator('[data-row="redeem"] input').fill('NOLU-GIFT')
    await program.panel.locator('.settings-tab__redeem').click()
    await expect
      .poll(() => program.host.bus.calls.map((c) => c.command).filter((c) => /panel_window|login_window/.test(c)))
      .toEqual(['close_panel_window', 'open_login_window'])
    expect(await redeemLog()).toEqual([])
  })

  it('redemption when logged in: blank, success, refusal and a transport failure', async () => {
    const token = await logIn('cuid-ann')
    const program = await openProgram({ token })
    const { panel } = program
    await panel.locator('[data-row="nickname"]').waitFor()
    await shoot(panel, 'settings-logged-in')
    const input = panel.locator('[data-row="redeem"] input')
    const button = panel.locator('.settings-tab__redeem')

    await input.fill('   ')
    await button.click()
    await toastShown(panel, 'setting_code_placeholder')

    await input.fill('NOLU-GIFT')
    // Two Enter presses in one go: one request.
    await input.evaluate((el) => {
      for (let i = 0; i < 2; i += 1) el.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }))
    })
    await toastShown(panel, 'setting_redeem_success')
    await expect.poll(() => input.inputValue()).toBe('')
    expect(await redeemLog()).toEqual([{ cuid: 'cuid-ann', code: 'NOLU-GIFT' }])
    await expect.poll(() => emitted(program, 'plim-panel-action', 'panel')).toContainEqual({ type: 'redeem-success' })

    await input.fill('NOLU-GIFT')
    await button.click()
    await toastShown(panel, 'code.60003')

    await standinControl(inject('standinOrigin'), 'faults', { path: '/api/frontend/redeems/use', drop: true, times: 1 })
    await input.fill('OTHER')
    await button.click()
    await expect.poll(() => program.console.some((l) => l.startsWith('panel: [redeem] failed'))).toBe(true)
    expect(await redeemLog()).toHaveLength(1)
  })

  it('a failed logout still logs out locally and keeps the clicks', async () => {
    const token = await logIn('cuid-ann')
    const program = await openProgram({ token })
    const { panel } = program
    await panel.locator('[data-row="nickname"]').waitFor()
    expect(await panel.locator('.settings-tab__switch-character').count()).toBe(1)
    await standinControl(inject('standinOrigin'), 'faults', { path: '/api/frontend/user/logout', drop: true })
    await panel.locator('.settings-tab__logout').click()
    await expect.poll(() => emitted(program, 'plim-auth-logout').length).toBeGreaterThan(0)
    await panel.locator('.settings-tab__login').waitFor()
    expect(emitted(program, 'plim-panel-action', 'panel').filter((a) => (a as { type: string }).type === 'clear-local-clicks')).toEqual([])
    expect(program.console.some((l) => l.startsWith('panel: [logout] userLogout failed'))).toBe(true)
  })

  it('a version check whose location file stalls after its headers ends with the 10 s limit, and the next one runs', async () => {
    const program = await openProgram()
    const { panel } = program
    program.host.bus.handle('plugin:app|version', () => '1.0.4')
    const locations = async () =>
      ((await standinControl(inject('standinOrigin'), 'requests')) as Array<{ path: string }>).filter(
        (r) => r.path === '/app/json-host/latest-global_host.json',
      ).length
    // The pet window's silent check, 5 s after its start, comes first.
    await expect.poll(locations, { timeout: 15_000 }).toBe(1)
    await standinControl(inject('standinOrigin'), 'faults', {
      path: '/app/json-host/latest-global_host.json',
      stallBody: true,
      text: '{"url": "https://',
      times: 1,
    })
    const button = panel.locator('.settings-tab__check')
    const status = panel.locator('[data-row="version"] .setting-row__hint')
    await button.click()
    await expect.poll(locations).toBe(2)
    expect(await button.getAttribute('aria-busy')).toBe('true')
    await expect.poll(() => button.getAttribute('aria-busy'), { timeout: 15_000 }).toBeNull()
    expect(await status.textContent()).toBe('Failed to check for updates. Please try again later.')
    await button.click()
    await expect.poll(locations).toBe(3)
    await expect.poll(() => button.getAttribute('aria-busy')).toBeNull()
  })

  it('a double press on logout logs out once', async () => {
    const token = await logIn('cuid-ann')
    const program = await openProgram({ token })
    const { panel } = program
    await panel.locator('[data-row="nickname"]').waitFor()
    await standinControl(inject('standinOrigin'), 'latency', { path: '/api/frontend/user/logout', ms: 300 })
    await panel.locator('.settings-tab__logout').dblclick()
    await panel.locator('.settings-tab__login').waitFor()
    await program.host.bus.idle()
    const requests = (await standinControl(inject('standinOrigin'), 'requests')) as Array<{ path: string }>
    expect(requests.filter((r) => r.path === '/api/frontend/user/logout')).toHaveLength(1)
    expect(emitted(program, 'plim-panel-action', 'panel').filter((a) => (a as { type: string }).type === 'clear-local-clicks')).toHaveLength(1)
    expect(emitted(program, 'plim-flush-clicks-before-logout', 'panel')).toHaveLength(1)
  })

  it('a size dragged on the slider is drawn on the pet page once its window answered, and laid out after the release', async () => {
    const program = await openProgram()
    const { panel, main, host } = program
    const drawnWidth = async () => (await main.locator('.pet-column').boundingBox())!.width
    expect(await drawnWidth()).toBe(200)
    // The pet page reads its window when the slider is pressed; the answer waits for the test.
    let answer!: () => void
    const answered = new Promise<void>((resolve) => (answer = resolve))
    host.bus.handle('plugin:window|scale_factor', () => 1)
    host.bus.handle('plugin:window|outer_position', (_args, label) => (label === 'main' ? answered : Promise.resolve()).then(() => ({ x: 0, y: 0 })))
    host.bus.handle('set_main_window_fullscreen_shell', () => null)
    const relayouts = () => host.bus.callsTo('set_main_window_fullscreen_shell').filter((call) => call.label === 'main').length
    const sizes = () => emitted(program, 'plim-settings-pet-scale', 'panel').map((payload) => (payload as { petScale: number }).petScale)
    const windowReads = () => host.bus.callsTo('plugin:window|outer_position').filter((call) => call.label === 'main').length
    const readsBefore = windowReads()

    await pressScaleSlider(panel, 0.9)
    await expect.poll(windowReads).toBe(readsBefore + 1)
    await expect.poll(() => sizes().length).toBeGreaterThan(1)
    const newest = sizes().at(-1)!
    expect(newest).toBeGreaterThan(150)
    await main.waitForTimeout(300)
    expect(await drawnWidth()).toBe(200)
    const before = relayouts()

    answer()
    await expect.poll(drawnWidth).toBeCloseTo(2 * newest, 0)
    await main.waitForTimeout(400)
    expect(relayouts()).toBe(before)
    await panel.mouse.up()
    await expect.poll(relayouts).toBe(before + 1)
    expect(await storedSettings(main)).toMatchObject({ petScale: newest })
  })

  it('a pet-scale drag is announced at its start and end; a language choice reaches every window', async () => {
    const program = await openProgram()
    const { panel, main } = program
    await pressScaleSlider(panel, 0.8)
    await panel.mouse.up()
    await expect.poll(() => emitted(program, 'plim-settings-pet-scale-drag', 'panel')).toEqual([{ active: true }, { active: false }])
    expect(emitted(program, 'plim-settings-pet-scale', 'panel').length).toBeGreaterThan(0)
    // The pet in main takes the last value the slider reported.
    const last = (emitted(program, 'plim-settings-pet-scale', 'panel').at(-1) as { petScale: number }).petScale
    expect(last).toBeGreaterThan(100)
    await expect.poll(() => main.evaluate(() => document.documentElement.style.getPropertyValue('--pet-scale'))).toBe(String(last / 100))
    await panel.locator('[data-row="language"] select').selectOption('jp')
    await expect.poll(() => emitted(program, 'plim-settings-locale', 'panel')).toEqual([{ locale: 'jp' }])
    await expect.poll(() => main.evaluate("import('/shell/i18n.ts').then((m) => m.i18n.global.locale.value)")).toBe('jp')
    await expect.poll(() => panel.locator('[data-row="language"] .setting-row__title').textContent()).not.toBe('Language')
  })
})

describe('the settings tab of the domestic edition', { timeout: 90_000 }, () => {
  let domestic: { server: ViteDevServer; baseUrl: string }
  beforeAll(async () => {
    domestic = await startInlandPageServer(`${inject('standinOrigin')}/`, inject('standinOrigin'))
  })
  afterAll(async () => {
    await domestic?.server.close()
  })

  const rowsOf = (page: Page) => page.locator('.settings-tab [data-row]').evaluateAll((rows) => rows.map((row) => row.getAttribute('data-row')))
  const everyRow = ['total-click', 'redeem', 'auto-launch', 'taskbar-icon', 'passthrough', 'toggle-pet', 'game-mode', 'auto-game-mode', 'hover-auto-hide', 'always-show-chest', 'opacity', 'pet-scale', 'screen', 'version']

  it('shows no language row and no character switch, logged out or in', async () => {
    const guest = await openProgram({ baseUrl: domestic.baseUrl })
    expect(await rowsOf(guest.panel)).toEqual(everyRow)
    expect(await guest.panel.locator('.settings-tab__login').count()).toBe(1)
    expect(await guest.panel.locator('.settings-tab__links a[data-link]').count()).toBeGreaterThan(0)
    await shoot(guest.panel, 'settings-domestic-logged-out')
    // A setting still reaches the pet page.
    await guest.panel.locator('[data-row="hover-auto-hide"] .ui-switch').click()
    await expect.poll(() => storedSettings(guest.main)).toMatchObject({ hoverAutoHide: true })

    const member = await openProgram({ baseUrl: domestic.baseUrl, token: await logIn('cuid-ann') })
    await member.panel.locator('[data-row="nickname"]').waitFor()
    expect(await rowsOf(member.panel)).toEqual(['nickname', ...everyRow])
    expect(await member.panel.locator('.settings-tab__logout').count()).toBe(1)
    expect(await member.panel.locator('.settings-tab__switch-character').count()).toBe(0)
    await shoot(member.panel, 'settings-domestic-logged-in')
  })
})
