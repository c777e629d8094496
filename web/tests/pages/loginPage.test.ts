import { describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowserPerFile } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { standinControl } from './standin'

// The login window's page on its own (Chromium, fake bridge, the stand-in).
const browser = useBrowserPerFile()
const SHOTS = process.env.PANEL_SHOTS_DIR ?? ''
const AMERICA = '591d6af3a3090d8ea00d8f86cf6d7501'
const EUROPE = '6eb2a235b30d05efd77bedb5cf60999e'

interface LoginWindow {
  host: FakeIpcHost
  page: Page
  errors: string[]
  closes: () => number
}

async function openLogin(viewport = { width: 500, height: 420 }): Promise<LoginWindow> {
  const context = await browser.newContext({ viewport })
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  for (const command of ['close_login_window', 'plugin:window|start_dragging', 'save_app_ui_locale', 'get_installer_launch_locale', 'write_app_log']) {
    host.bus.handle(command, () => null)
  }
  host.bus.handle('plugin:window|get_all_windows', () => ['main', 'login'])
  await context.addInitScript(() => localStorage.setItem('nolumoxle-locale', 'en'))
  const page = await context.newPage()
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  if (process.env.LOGIN_DEBUG) page.on('console', (m) => console.log('[login]', m.text()))
  await host.install(page, 'login')
  await page.goto(new URL('#/login', inject('baseUrl')).href)
  await page.locator('[data-page="login"]').waitFor()
  await page.waitForTimeout(200)
  return { host, page, errors, closes: () => host.bus.callsTo('close_login_window').length }
}

const emitted = (host: FakeIpcHost, event: string) =>
  host.bus
    .callsTo('plugin:event|emit')
    .filter((call) => call.args.event === event)
    .map((call) => call.args.payload)

async function accountOf(cuid: string): Promise<{ cuid: string; puid: string; accessToken: string }> {
  const accounts = (await standinControl(inject('standinOrigin'), 'auth-accounts')) as Array<{ cuid: string; puid: string; accessToken: string }>
  return accounts.find((a) => a.cuid === cuid)!
}
const accessTokenOf = async (cuid: string) => (await accountOf(cuid)).accessToken

type NativeEvent = [event: string, payload: unknown, label: string | null]
/**
 * Emits two native events in one task of the page, so that the second follows the first well inside
 * the 120 ms hide delay however slowly a busy machine runs the test's own steps.
 */
const emitBoth = (page: Page, first: NativeEvent, second: NativeEvent) =>
  page.evaluate(
    ([a, b]) => {
      const ipc = (window as unknown as { __NOLU_FAKE_IPC__: { nativeEmit(e: string, p: unknown, t: string | null): void } }).__NOLU_FAKE_IPC__
      ipc.nativeEmit(...a)
      ipc.nativeEmit(...b)
    },
    [first, second] as const,
  )

/** A stored role choice for Ann, as the browser login leaves it (her token stays with the pet window). */
async function stashChoice(page: Page): Promise<void> {
  const ann = await accountOf('cuid-ann')
  const pending = {
    servers: [
      { serverId: AMERICA, name: AMERICA, roles: [{ id: '1001', name: 'Knight', server_id: AMERICA, role_id: '1001' }, { id: '1003', name: 'Rogue', server_id: AMERICA, role_id: '1003' }] },
      { serverId: EUROPE, name: EUROPE, roles: [{ id: '1002', name: 'Mage', server_id: EUROPE, role_id: '1002' }] },
      { serverId: 'server-without-label', name: 'x', roles: [] },
    ],
    loginInfo: { cuid: ann.cuid, puid: ann.puid, channelId: 0, userId: ann.cuid, userName: 'Ann', accessToken: '' },
  }
  await page.evaluate(`import('/services/authSession/index.ts').then((m) => m.stashPendingOverseasRoleSelect(${JSON.stringify(pending)}))`)
}

describe('the login page', { timeout: 60_000 }, () => {
  it('hides 120 ms after an overlay-closed signal, not when a request follows, and at once on success', async () => {
    const { host, page, closes, errors } = await openLogin()
    // The global edition loads no remote login script.
    expect(await page.evaluate(() => document.querySelectorAll('script[src*="fz-sdk"], link[href*="web-sdk"]').length)).toBe(0)
    await host.emitFromNative('plim-login-overlay', { open: false })
    await page.waitForTimeout(40)
    expect(closes()).toBe(0)
    await expect.poll(closes).toBe(1)

    await emitBoth(page, ['plim-login-overlay', { open: false }, null], ['login-modal-open', { intent: 'show' }, 'login'])
    await page.waitForTimeout(300)
    expect(closes()).toBe(1)

    await emitBoth(page, ['plim-login-overlay', { open: false }, null], ['plim-auth-login-success', null, null])
    await page.waitForTimeout(20)
    expect(closes()).toBe(2)
    await page.waitForTimeout(300)
    expect(closes()).toBe(2)
    expect(errors).toEqual([])
  })

  // The page's hide after the browser hand-off can cross the pet window's reopening for the role
  // choice (a busy machine lets the page's close reach the native side after that show): the
  // window is shown again, not left hidden with the choice in it.
  it.each([
    ['carried out between the show and the request', 'before request'],
    ['still on its way when the request comes', 'after request'],
  ] as const)('a close of its own %s leaves the role choice shown', async (_name, closeCarriedOut) => {
    const { host, page, closes } = await openLogin()
    let shown = true
    let carryOutClose: () => void = () => {}
    host.bus.handle('close_login_window', () => new Promise((resolve) => (carryOutClose = () => ((shown = false), resolve(null)))))
    host.bus.handle('plugin:window|is_visible', () => shown)
    host.bus.handle('plugin:window|show', () => void (shown = true))
    await stashChoice(page)
    await host.emitFromNative('plim-login-overlay', { open: false })
    await expect.poll(closes).toBe(1)
    // The pet window reopens the login window; the page's close is carried out after that show.
    shown = true
    if (closeCarriedOut === 'before request') carryOutClose()
    await host.emitFromNative('login-modal-open', { intent: 'show' }, 'login')
    await page.locator('.role-select .login-card--shown').waitFor()
    if (closeCarriedOut === 'after request') carryOutClose()
    await expect.poll(() => shown).toBe(true)
    await page.waitForTimeout(300)
    expect([shown, closes()]).toEqual([true, 1])
  })

  it('shows the stored role choice on intent "show" and logs in with the chosen character', async () => {
    const { host, page, closes, errors } = await openLogin()
    await stashChoice(page)
    await host.emitFromNative('login-modal-open', { intent: 'show' }, 'login')
    const dialog = page.locator('.role-select')
    await dialog.locator('.login-card--shown').waitFor()
    await dialog.locator('.role-select__server').click()
    expect(await dialog.locator('.role-select__servers li').allTextContents()).toEqual(['America', 'Europe', 'server-without-label'])
    // A server with several characters asks for one; confirm stays off until then.
    await dialog.locator(`li[data-server="${AMERICA}"]`).click()
    expect(await dialog.locator('.role-select__confirm').isDisabled()).toBe(true)
    await dialog.locator('.role-select__role').click()
    await dialog.locator('li[data-role="1003"]').click()
    expect((await dialog.locator('.role-select__status').textContent())?.trim()).toBe('1003 | Rogue')
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/login-role-choice.png` })
    // A server with one character chooses it at once.
    await dialog.locator('.role-select__server').click()
    await dialog.locator(`li[data-server="${EUROPE}"]`).click()
    expect(await dialog.locator('.role-select__role').count()).toBe(0)
    await dialog.locator('.role-select__confirm').dblclick()
    // The pet window holds the browser login's token and answers for it.
    await expect.poll(() => emitted(host, 'plim-auth-access-token-request').length).toBe(1)
    const request = emitted(host, 'plim-auth-access-token-request')[0] as { requestId: string; cuid: string }
    await host.emitFromNative('plim-auth-access-token-answer', { ...request, accessToken: await accessTokenOf('cuid-ann') })
    await expect.poll(closes).toBeGreaterThan(0)
    await dialog.waitFor({ state: 'detached' })
    const logins = ((await standinControl(inject('standinOrigin'), 'requests')) as Array<{ path: string; body: { playerId?: number } }>).filter(
      (r) => r.path === '/api/auth/login',
    )
    expect(logins.map((r) => r.body.playerId)).toEqual([1002])
    expect(errors).toEqual([])
  })

  it('a server without characters clears the choice; closing keeps the stored choice', async () => {
    const { host, page, closes } = await openLogin()
    await stashChoice(page)
    await host.emitFromNative('login-modal-open', { intent: 'show' }, 'login')
    const dialog = page.locator('.role-select')
    await dialog.locator('.role-select__server').click()
    await dialog.locator('li[data-server="server-without-label"]').click()
    expect((await dialog.locator('.role-select__server').textContent())?.trim()).toBe('Select Server')
    await dialog.locator('.login-card__close').click()
    await dialog.waitFor({ state: 'detached' })
    await expect.poll(closes).toBe(1)
    await host.emitFromNative('login-modal-open', { intent: 'show' }, 'login')
    await dialog.locator('.role-select__server').waitFor()
  })
})
