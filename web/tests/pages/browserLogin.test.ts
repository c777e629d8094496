import { describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowserPerFile } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { standinControl } from './standin'
import type { FakeCommandHandler } from '../../shell/bus.fake'

// The browser login of the global edition across two windows and the
// stand-in service: the login window opens the external page, the test plays
// the browser and hands the callback link to the program, the main window
// checks it and queries the characters, the login window shows the role choice
// and logs in. The pages are driven through the modules the windows load.
const SERVER_EUROPE = '6eb2a235b30d05efd77bedb5cf60999e'
const DEEP_LINK_EVENT = 'deep-link://new-url'

const { newContext } = useBrowserPerFile()


interface Program {
  host: FakeIpcHost
  main: Page
  login: Page
  panel: Page
  opened: string[]
  loginWindowRequests: Array<Record<string, unknown>>
  console: string[]
  errors: string[]
}

async function startProgram(commands: Record<string, FakeCommandHandler> = {}): Promise<Program> {
  const context = await newContext()
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  for (const [command, handler] of Object.entries(commands)) host.bus.handle(command, handler)
  const opened: string[] = []
  const loginWindowRequests: Array<Record<string, unknown>> = []
  host.bus.handle('write_app_log', () => null)
  host.bus.handle('get_installer_launch_locale', () => null)
  host.bus.handle('save_app_ui_locale', () => null)
  host.bus.handle('plugin:window|get_all_windows', () => ['main', 'login', 'panel'])
  host.bus.handle('plugin:window|set_title', () => null)
  host.bus.handle('plugin:deep-link|get_current', () => null)
  // The pet page's start-up commands: refusals would be counted as failures.
  for (const command of ['set_elevated_autostart', 'set_main_skip_taskbar', 'set_main_force_cursor_ignore', 'open_about_window']) {
    host.bus.handle(command, () => null)
  }
  host.bus.handle('plugin:autostart|is_enabled', () => false)
  host.bus.handle('plugin:opener|open_url', (args) => void opened.push(String(args.url)))
  host.bus.handle('open_login_window', (args) => {
    loginWindowRequests.push(args)
    // As the program does: the login window hears why it was shown.
    void host.emitFromNative('login-modal-open', { intent: args.intent }, 'login')
    return null
  })
  const consoleLines: string[] = []
  const errors: string[] = []
  const watch = (page: Page, label: string) => {
    page.on('console', (message) => consoleLines.push(`${label}: ${message.text()}`))
    page.on('pageerror', (error) => errors.push(`${label}: ${error.message}`))
  }
  const main = await host.openWindow('main', '#/')
  watch(main, 'main')
  await main.locator('[data-page="main"]').waitFor()
  const login = await host.openWindow('login', '#/login')
  watch(login, 'login')
  await login.locator('[data-page="login"]').waitFor()
  const panel = await host.openWindow('panel', '#/panel')
  watch(panel, 'panel')
  await panel.locator('[data-page="panel"]').waitFor()
  await mainBound(host, 1)
  return { host, main, login, panel, opened, loginWindowRequests, console: consoleLines, errors }
}

/** The main window binds the callback when its root mounts (again after a reload). */
async function mainBound(host: FakeIpcHost, times: number): Promise<void> {
  const listens = (event: string) =>
    host.bus.calls.filter((c) => c.label === 'main' && c.command === 'plugin:event|listen' && c.args.event === event).length
  await expect.poll(() => listens(DEEP_LINK_EVENT)).toBe(times)
  await expect.poll(() => listens('plim-auth-access-token-request')).toBe(times)
}

/** The toasts a window asked for: relayed to a host window on the bus, or written to the console. */
function toastsOf(program: Program, label: string): string[] {
  const relayed = new Map<string, string>()
  for (const call of program.host.bus.calls) {
    if (call.label !== label || call.command !== 'plugin:event|emit') continue
    if (call.args.event !== 'plim-toast' && call.args.event !== 'plim-toast-overlay') continue
    const payload = call.args.payload as { token?: string; message?: string } | null
    if (payload?.token) relayed.set(payload.token, String(payload.message))
  }
  const logged = program.console.filter((l) => l.startsWith(`${label}: [toast]`)).map((l) => l.slice(`${label}: [toast] `.length))
  return [...relayed.values(), ...logged]
}

/** Runs `body` in a window with its own copy of the login service. */
function inLoginService<T>(page: Page, body: string): Promise<T> {
  return page.evaluate(`import('/services/login/index.ts').then(async (m) => { ${body} })`) as Promise<T>
}

/** What the external login page answers when the user signs in as `account`. */
async function signInInBrowser(openedUrl: string, account: string): Promise<string> {
  const url = new URL(openedUrl)
  url.searchParams.set('account', account)
  const response = await fetch(url, { redirect: 'manual' })
  expect(response.status).toBe(302)
  return response.headers.get('location')!
}

async function requestsTo(path: string): Promise<Array<{ method: string; headers: Record<string, string>; body: unknown }>> {
  const log = (await standinControl(inject('standinOrigin'), 'requests')) as Array<{
    path: string
    method: string
    headers: Record<string, string>
    body: unknown
  }>
  return log.filter((r) => r.path === path)
}

/** Confirms a character of the stored role choice in the login window. */
function confirmRole(login: Page, playerId: number, serverId: string): Promise<unknown> {
  return inLoginService(
    login,
    `m.restorePendingOverseasRoleSelect()
     const d = m.useForeignRoleSelectDialog()
     await m.loginService.handleForeignLogin(d.foreignLoginInfo.value, ${playerId}, '${serverId}')
     d.closeForeignRoleSelectDialog({ clearPending: true })`,
  )
}

/** Every value kept in the shared local storage (and the cookies it backs). */
function storedText(page: Page): Promise<string> {
  return page.evaluate(() => JSON.stringify({ ...localStorage }) + document.cookie)
}

describe('browser login', () => {
  it('opens the login page, takes the callback, shows the role choice and logs in', async () => {
    const program = await startProgram()
    const { host, main, login } = program

    await inLoginService(login, "await m.loginService.handleForeignSDKLogin('jp')")
    expect(program.opened).toHaveLength(1)
    const opened = new URL(program.opened[0]!)
    expect(opened.pathname).toBe('/login/')
    expect(opened.searchParams.get('scheme')).toBe('nolu-buddy')
    expect(opened.searchParams.get('lang')).toBe('ja')
    expect(opened.searchParams.get('state')).toMatch(/^[0-9a-f]{32}$/)

    const link = await signInInBrowser(program.opened[0]!, 'cuid-ann')
    const [ann] = ((await standinControl(inject('standinOrigin'), 'auth-accounts')) as Array<{ cuid: string; accessToken: string }>).filter(
      (a) => a.cuid === 'cuid-ann',
    )
    await host.emitFromNative(DEEP_LINK_EVENT, [link])

    await expect.poll(() => program.loginWindowRequests).toEqual([{ intent: 'show', compact: true }])
    const query = await requestsTo('/api/auth/player/query')
    expect(query).toHaveLength(1)
    expect(query[0]!.body).toEqual({ cuid: 'cuid-ann', is_domestic: 0, accessToken: ann!.accessToken, cname: 'Ann' })

    // The login page restores the stored choice when it hears intent "show".
    const choice = await inLoginService<{ shown: boolean; visible: boolean; servers: Array<[string, string[]]> }>(
      login,
      `const shown = m.restorePendingOverseasRoleSelect()
       const d = m.useForeignRoleSelectDialog()
       return { shown, visible: d.showForeignRoleSelectDialog.value, servers: d.foreignServerList.value.map((s) => [s.serverId, s.roles.map((r) => r.name)]) }`,
    )
    expect(choice).toEqual({
      shown: true,
      visible: true,
      servers: [
        ['591d6af3a3090d8ea00d8f86cf6d7501', ['Knight', 'Rogue']],
        [SERVER_EUROPE, ['Mage']],
      ],
    })

    await inLoginService(
      login,
      `const d = m.useForeignRoleSelectDialog()
       await m.loginService.handleForeignLogin(d.foreignLoginInfo.value, 1002, '${SERVER_EUROPE}')
       d.closeForeignRoleSelectDialog({ clearPending: true })`,
    )

    const cookie = (await login.evaluate(() => document.cookie)).split('; ').find((c) => c.startsWith('fendral_infoToken='))
    const token = cookie?.slice('fendral_infoToken='.length)
    expect(token).toMatch(/^[0-9a-f]{32}$/)
    expect(await main.evaluate(() => document.cookie)).toContain(`fendral_infoToken=${token}`)

    // The login's own read, and the pet window's refresh after the login, both with the new token.
    const me = await requestsTo('/api/frontend/user/me')
    expect(me.length === 1 || me.length === 2).toBe(true)
    expect(me.map((r) => r.headers.authorization)).toEqual(me.map(() => `Bearer ${token}`))
    expect(me[0]!.headers['x-zrt-frid']).toMatch(/^[0-9a-f]{12}4[0-9a-f]{19}$/)
    const user = await login.evaluate("import('/services/authSession/index.ts').then((m) => ({ ...m.loginStore().userInfo }))")
    expect(user).toMatchObject({ cuid: 'cuid-ann', player_id: '1002', server_id: SERVER_EUROPE })
    expect(host.bus.calls.some((c) => c.label === 'login' && c.command === 'plugin:event|emit' && c.args.event === 'plim-auth-login-success')).toBe(
      true,
    )

    // Nothing of the external account's token is left in storage.
    const storage = await main.evaluate(() => JSON.stringify({ ...localStorage }))
    expect(storage).not.toContain(ann!.accessToken)

    // The same link again (a second start of the program with it) is ignored.
    await host.emitFromNative(DEEP_LINK_EVENT, [link])
    await main.waitForTimeout(300)
    expect(await requestsTo('/api/auth/player/query')).toHaveLength(1)
    expect(program.errors).toEqual([])
    expect(program.console.filter((l) => l.includes('error:'))).toEqual([])
    expect([...toastsOf(program, 'main'), ...toastsOf(program, 'login')]).toEqual([])
  })

  it('refuses a forged state and the callback of a replaced login, and accepts the current one', async () => {
    const program = await startProgram()
    const { host, login } = program
    await inLoginService(login, "await m.loginService.handleForeignSDKLogin('en')")
    await inLoginService(login, "await m.loginService.handleForeignSDKLogin('en')")
    expect(program.opened).toHaveLength(2)
    const first = await signInInBrowser(program.opened[0]!, 'cuid-bob')
    const second = await signInInBrowser(program.opened[1]!, 'cuid-bob')
    const forged = second.replace(/state=[0-9a-f]+/, 'state=0123456789abcdef0123456789abcdef')

    await host.emitFromNative(DEEP_LINK_EVENT, [forged, first])
    await expect.poll(() => program.console.filter((l) => l.startsWith('main: Overseas auth deep link error:'))).toHaveLength(2)
    await expect.poll(() => toastsOf(program, 'main')).toHaveLength(2)
    expect(await requestsTo('/api/auth/player/query')).toHaveLength(0)

    // An account without characters logs in at once.
    await host.emitFromNative(DEEP_LINK_EVENT, [second])
    // The login's own read, and maybe already the pet window's refresh after the login. That window
    // logged in itself, so it hears the login twice: as its page event and as the bus event that
    // reaches every window. Each runs the refresh with a read of its own, unless the second comes
    // while the first read is still out (the client refuses a second request to an address in
    // flight); on a loaded machine the bus event comes later, and there are three reads.
    await expect.poll(async () => (await requestsTo('/api/frontend/user/me')).length).toBeGreaterThanOrEqual(1)
    expect((await requestsTo('/api/frontend/user/me')).length).toBeLessThanOrEqual(3)
    const [loginRequest] = await requestsTo('/api/auth/login')
    expect(loginRequest!.body).toMatchObject({ cuid: 'cuid-bob', playerId: 0, serverId: '0', source: 'sdk', is_domestic: 0 })
    await expect.poll(() => program.main.evaluate(() => document.cookie)).toContain('fendral_infoToken=')
    expect(program.loginWindowRequests).toEqual([])
    expect(program.errors).toEqual([])
  })

  it('a callback with another account\'s token fails the login and leaves no token behind', async () => {
    const program = await startProgram()
    const { host, login, main } = program
    await inLoginService(login, "await m.loginService.handleForeignSDKLogin('en')")
    const ann = await signInInBrowser(program.opened[0]!, 'cuid-ann')
    const bob = await signInInBrowser(program.opened[0]!, 'cuid-bob')
    const bobToken = new URL(bob).searchParams.get('access_token')!
    const stolen = ann.replace(/access_token=[0-9a-f]+/, `access_token=${bobToken}`)

    await host.emitFromNative(DEEP_LINK_EVENT, [stolen])
    // 10024 restarts the browser login once the toast has been read.
    await expect.poll(() => program.opened.length, { timeout: 8000 }).toBe(2)
    await expect.poll(() => program.console.filter((l) => l.startsWith('main: Foreign browser login failed:'))).toHaveLength(1)
    expect(toastsOf(program, 'main')).toEqual([expect.stringMatching(/^Login failed\.\[10024:[0-9a-f]{16}\]$/)])
    expect(await main.evaluate(() => document.cookie)).not.toContain('fendral_infoToken=')
    expect(await requestsTo('/api/auth/login')).toHaveLength(0)
  })

  it('switches character with the access token the main window holds; after its reload the switch opens the browser again', async () => {
    const program = await startProgram()
    const { host, main, login, panel } = program
    await inLoginService(login, "await m.loginService.handleForeignSDKLogin('en')")
    const link = await signInInBrowser(program.opened[0]!, 'cuid-ann')
    const accessToken = new URL(link).searchParams.get('access_token')!
    await host.emitFromNative(DEEP_LINK_EVENT, [link])
    await expect.poll(() => program.loginWindowRequests).toHaveLength(1)
    // While the choice waits for the user, the token is nowhere in storage.
    expect(await storedText(main)).not.toContain(accessToken)
    await confirmRole(login, 1001, '591d6af3a3090d8ea00d8f86cf6d7501')
    expect((await requestsTo('/api/auth/login')).map((r) => (r.body as { accessToken: string }).accessToken)).toEqual([accessToken])

    // The main window answers the asking window only: the login window, listening as any page may, hears no token.
    await login.evaluate(() => {
      const heard: unknown[] = []
      Object.assign(window, { heardTokenAnswers: heard })
      return window.__NOLU_IPC__!.listen('plim-auth-access-token-answer', (e) => heard.push(e.payload)).then(() => undefined)
    })
    await expect(inLoginService(panel, 'return m.loginService.prepareForeignCharacterSwitch()')).resolves.toBe(true)
    await host.bus.idle()
    expect(await login.evaluate(() => (window as unknown as { heardTokenAnswers: unknown[] }).heardTokenAnswers)).toEqual([])
    const queries = await requestsTo('/api/auth/player/query')
    expect(queries).toHaveLength(2)
    expect(queries[1]!.body).toMatchObject({ cuid: 'cuid-ann', accessToken })
    expect(await storedText(panel)).not.toContain(accessToken)
    await confirmRole(login, 1002, SERVER_EUROPE)
    const logins = await requestsTo('/api/auth/login')
    expect(logins.map((r) => (r.body as { accessToken: string; playerId: number }).playerId)).toEqual([1001, 1002])
    expect((logins[1]!.body as { accessToken: string }).accessToken).toBe(accessToken)
    const user = await login.evaluate("import('/services/authSession/index.ts').then((m) => ({ ...m.loginStore().userInfo }))")
    expect(user).toMatchObject({ cuid: 'cuid-ann', player_id: '1002' })

    // The token lived in the main window's memory only: gone with a reload.
    await main.reload()
    await main.locator('[data-page="main"]').waitFor()
    await mainBound(host, 2)
    await expect(inLoginService(panel, 'return m.loginService.prepareForeignCharacterSwitch()')).resolves.toBe(false)
    expect(program.opened).toHaveLength(2)
    expect(new URL(program.opened[1]!).pathname).toBe('/login/')
    expect(await requestsTo('/api/auth/player/query')).toHaveLength(2)
    expect(await storedText(main)).not.toContain(accessToken)
    expect(program.errors).toEqual([])
  })

  it('clicks another account left unreported are not credited to the account that logs in through the login window', async () => {
    // The machine's statistics files: 50 clicks counted for "cuid-old" and never reported.
    const disk = { keyPress: 50, cumulative: { count: 1050, cuid: 'cuid-old', environment: '' } }
    const program = await startProgram({
      load_key_press_count: () => disk.keyPress,
      save_key_press_count: (args) => void (disk.keyPress = args.count as number),
      load_cumulative_click_count: (args) => ({ ...disk.cumulative, environment: args.environment }),
      save_cumulative_click_count: (args) => void (disk.cumulative = args as typeof disk.cumulative),
    })
    const { host, main, login } = program
    const count = () => main.locator('.pet-info__count').textContent()
    await expect.poll(count).toBe('50')
    // Ann's character on the service has 1000 clicks.
    const [ann] = ((await standinControl(inject('standinOrigin'), 'auth-accounts')) as Array<{ cuid: string; accessToken: string }>).filter(
      (a) => a.cuid === 'cuid-ann',
    )
    const direct = await fetch(`${inject('standinOrigin')}/api/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ cuid: 'cuid-ann', accessToken: ann!.accessToken, playerId: 1001, serverId: '591d6af3a3090d8ea00d8f86cf6d7501' }),
    })
    const directToken = (await direct.json()).data.token as string
    await fetch(`${inject('standinOrigin')}/api/frontend/user/me`, { headers: { Authorization: `Bearer ${directToken}` } })
    await standinControl(inject('standinOrigin'), 'user', { cuid: 'cuid-ann', total_click_count: 1000 })

    await inLoginService(login, "await m.loginService.handleForeignSDKLogin('en')")
    await host.emitFromNative(DEEP_LINK_EVENT, [await signInInBrowser(program.opened[0]!, 'cuid-ann')])
    await expect.poll(() => program.loginWindowRequests).toHaveLength(1)
    await confirmRole(login, 1001, '591d6af3a3090d8ea00d8f86cf6d7501')

    // Another account's clicks: max(server, local), as a login of another account takes them.
    await expect.poll(() => disk.cumulative).toEqual({ count: 1000, cuid: 'cuid-ann', environment: expect.any(String) })
    await expect.poll(count).toBe('1000')
    // They have left the key-press file too: the room channel's first click report, made
    // when it connects, reports the account's total alone.
    await expect.poll(() => disk.keyPress).toBe(0)
    const cumulativeSaves = () => host.bus.callsTo('save_cumulative_click_count').map((c) => c.args.count)
    await expect.poll(cumulativeSaves, { timeout: 10_000 }).toEqual([1000, 1000])
    expect(await count()).toBe('1000')
    expect(program.errors).toEqual([])
  })
})
