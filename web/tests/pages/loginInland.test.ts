import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import type { ViteDevServer } from 'vite'
import { launchChromium } from './browser'
import { answerPetAndPanel } from './petPanelBus'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { startInlandPageServer } from './serve'
import { standinControl } from './standin'

// The domestic edition's login window: a login request opens the method
// choice, and the game-UID login logs in against the stand-in.
let browser: Browser
let vite: { server: ViteDevServer; baseUrl: string }
const contexts: BrowserContext[] = []
const SHOTS = process.env.PANEL_SHOTS_DIR ?? ''
const UID = '123456789'

beforeAll(async () => {
  browser = await launchChromium()
  // A domestic build whose login script comes from the stand-in.
  vite = await startInlandPageServer(`${inject('standinOrigin')}/`, inject('standinOrigin'))
})
afterAll(async () => {
  await browser?.close()
  await vite?.server.close()
})
afterEach(async () => {
  for (const context of contexts.splice(0)) await context.close()
  await standinControl(inject('standinOrigin'), 'reset', {})
})

async function openLogin(): Promise<{ host: FakeIpcHost; page: Page; errors: string[] }> {
  const context = await browser.newContext({ viewport: { width: 960, height: 720 } })
  contexts.push(context)
  const host = await createFakeIpcHost(context, vite.baseUrl)
  for (const command of ['close_login_window', 'plugin:window|start_dragging', 'save_app_ui_locale', 'get_installer_launch_locale', 'write_app_log', 'resize_login_window_to_content']) {
    host.bus.handle(command, () => null)
  }
  host.bus.handle('plugin:window|get_all_windows', () => ['main', 'login'])
  await context.addInitScript(() => {
    const seen: string[] = []
    ;(window as unknown as { __toasts: string[] }).__toasts = seen
    new MutationObserver(() => {
      const text = document.getElementById('my-toast')?.textContent?.trim()
      if (text && seen[seen.length - 1] !== text) seen.push(text)
    }).observe(document, { childList: true, subtree: true, characterData: true })
  })
  const page = await context.newPage()
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  await host.install(page, 'login')
  await page.goto(new URL('#/login', vite.baseUrl).href)
  await page.locator('[data-page="login"]').waitFor()
  await page.waitForTimeout(200)
  return { host, page, errors }
}

const toastsOf = (page: Page) => page.evaluate(() => (window as unknown as { __toasts: string[] }).__toasts.slice())
const uidCode = async (uid: string) => ((await standinControl(inject('standinOrigin'), 'uid-codes')) as Record<string, string>)[uid]

describe('the domestic login window', { timeout: 90_000 }, () => {
  it('a login request opens the method choice, which leads to the UID login and logs in', async () => {
    const { host, page, errors } = await openLogin()
    await host.emitFromNative('login-modal-open', { intent: 'login' }, 'login')
    const choice = page.locator('.login-select')
    await choice.locator('.login-card--shown').waitFor()
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/login-method-choice.png` })
    await choice.locator('.login-select__uid').click()
    const form = page.locator('.uid-login')
    await form.waitFor()
    await choice.waitFor({ state: 'detached' })

    const uid = form.locator('.uid-login__uid')
    await uid.fill('12a34')
    expect(await uid.inputValue()).toBe('1234')
    await form.locator('.uid-login__send').click()
    await expect.poll(() => toastsOf(page)).toContain('请输入正确的UID')

    await uid.fill(UID)
    await form.locator('.uid-login__send').click()
    await expect.poll(() => form.locator('.uid-login__send').textContent()).toMatch(/已发送(60|59)s/)
    await form.locator('.uid-login__send').click({ force: true })
    const code = await uidCode(UID)
    expect(code).toMatch(/^[0-9]{6}$/)
    await form.locator('.uid-login__code').fill(`${code}9`)
    expect(await form.locator('.uid-login__code').inputValue()).toBe(code)
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/login-uid-form.png` })

    // Without the agreement nothing is sent.
    await form.locator('.uid-login__submit').click()
    await expect.poll(() => toastsOf(page)).toContain('请同意用户协议和隐私政策')
    await form.locator('.uid-login__agree-box').check()
    for (let i = 0; i < 3; i += 1) await form.locator('.uid-login__submit').click()
    await expect.poll(() => host.bus.callsTo('close_login_window').length).toBeGreaterThan(0)
    await form.waitFor({ state: 'detached' })
    const requests = (await standinControl(inject('standinOrigin'), 'requests')) as Array<{ path: string }>
    expect(requests.filter((r) => r.path === '/api/auth/uid-login')).toHaveLength(1)
    expect(requests.filter((r) => r.path === '/api/auth/uid-send-code')).toHaveLength(1)
    expect(errors).toEqual([])
  })

  it('a wrong code keeps the form as it was; the way back leads to the method choice', async () => {
    const { host, page } = await openLogin()
    await host.emitFromNative('login-modal-open', {}, 'login')
    await page.locator('.login-select__uid').click()
    const form = page.locator('.uid-login')
    await form.locator('.uid-login__uid').fill(UID)
    await form.locator('.uid-login__send').click()
    await expect.poll(() => uidCode(UID)).toMatch(/^[0-9]{6}$/)
    const wrong = String((Number(await uidCode(UID)) % 900000) + 100001).slice(0, 6)
    await form.locator('.uid-login__code').fill(wrong)
    await form.locator('.uid-login__agree-box').check()
    await form.locator('.uid-login__submit').click()
    await expect.poll(async () => (await toastsOf(page)).some((t) => t.includes('10035'))).toBe(true)
    expect(await form.locator('.uid-login__uid').inputValue()).toBe(UID)
    expect(await form.locator('.uid-login__code').inputValue()).toBe(wrong)
    expect(await form.locator('.uid-login__agree-box').isChecked()).toBe(true)
    await form.locator('.login-card__close').click()
    await page.locator('.login-select').waitFor()
    expect(host.bus.callsTo('close_login_window')).toHaveLength(0)
  })

  it('the passport login opens the login script, fits the window to it and logs in', async () => {
    const origin = inject('standinOrigin')
    const accounts = (await standinControl(origin, 'auth-accounts')) as Array<{ cuid: string; puid: string; accessToken: string; userName: string }>
    const ann = accounts.find((a) => a.cuid === 'cuid-ann')!
    await standinControl(origin, 'login-script', { mode: 'ok', account: { cuid: ann.cuid, accessToken: ann.accessToken, userName: ann.userName, puid: ann.puid } })
    const { host, page, errors } = await openLogin()
    // The script and its style, from the one host; a reload after a network hiccup on a busy machine may add the script again.
    const loaded = await page.evaluate(() =>
      [...new Set([...document.head.querySelectorAll('script[src*="fz-sdk.js"], link[href*="style.css"]')].map((e) => (e as HTMLScriptElement).src || (e as HTMLLinkElement).href))],
    )
    expect(loaded).toHaveLength(2)
    expect(new Set(loaded.map((url) => new URL(url).origin)).size).toBe(1)
    await host.emitFromNative('login-modal-open', { intent: 'login' }, 'login')
    await page.locator('.login-select__passport').click()
    await page.locator('#FzSDK ._container_l3mux_9').waitFor()
    await expect.poll(() => host.bus.callsTo('resize_login_window_to_content').map((c) => c.args.payload)).toContainEqual({ width: 422, height: 362 })
    await page.locator('.login-select').waitFor({ state: 'detached' })
    await page.locator('#FzSDK .fz-login').click()
    await expect.poll(() => host.bus.callsTo('close_login_window').length).toBeGreaterThan(0)
    const requests = (await standinControl(origin, 'requests')) as Array<{ path: string; body: Record<string, unknown> }>
    expect(requests.find((r) => r.path === '/api/auth/player/query')?.body).toMatchObject({ cuid: 'cuid-ann', is_domestic: 1 })
    expect(requests.find((r) => r.path === '/api/auth/login')?.body).toMatchObject({ cuid: 'cuid-ann', is_domestic: 1, source: 'sdk', playerId: 1001 })
    expect(await page.locator('._toast_l3mux_1').isVisible()).toBe(false)
    expect(errors).toEqual([])
  })

  it('a login script that does not load shows the passport note and keeps the choice', async () => {
    await standinControl(inject('standinOrigin'), 'login-script', { mode: 'missing' })
    const { host, page } = await openLogin()
    await host.emitFromNative('login-modal-open', { intent: 'login' }, 'login')
    await page.locator('.login-select__passport').click()
    await page.locator('.login-select__note').waitFor({ timeout: 25_000 })
    expect(await page.locator('.login-select__note').textContent()).toBe('通行证登录暂不可用，请稍后再试。')
    await page.locator('.login-select__uid').click()
    await page.locator('.uid-login').waitFor()
  })
})

describe("the domestic edition's language", { timeout: 90_000 }, () => {
  it('on an English desktop that once chose English, the about window and the panel show Chinese texts; an English broadcast changes nothing', async () => {
    const context = await browser.newContext({ viewport: { width: 1100, height: 760 }, locale: 'en-US' })
    contexts.push(context)
    const host = await createFakeIpcHost(context, vite.baseUrl)
    // Sets the stored locale "en", as a global build's earlier run would have left it.
    await answerPetAndPanel(context, host.bus, ['main', 'panel', 'about'])
    // Started with --installer-locale=en.
    host.bus.handle('get_installer_launch_locale', () => 'en')
    for (const command of ['close_about_window', 'plugin:window|start_dragging', 'set_main_hit_region', 'get_app_shortcuts']) host.bus.handle(command, () => null)
    await context.addCookies([{ name: 'fendral_lang', value: 'en', url: vite.baseUrl }])
    const errors: string[] = []
    const open = async (label: string, route: string) => {
      const page = await host.openWindow(label, route)
      page.on('pageerror', (error) => errors.push(`${label}: ${error.message}`))
      await page.locator(`[data-page="${label}"]`).waitFor()
      return page
    }

    const about = await open('about', '#/about')
    await expect.poll(() => about.locator('.about-title').textContent()).toBe('关于Nolu Moxle')
    await expect.poll(() => host.bus.callsTo('plugin:window|set_title').map((c) => c.args.value)).toContain('关于Nolu Moxle')
    // Another window's language choice (the global edition's settings row) does not reach a domestic window.
    await host.emitFromNative('plim-settings-locale', { locale: 'en' })
    await about.waitForTimeout(200)
    expect(await about.locator('.about-title').textContent()).toBe('关于Nolu Moxle')
    if (SHOTS) await about.screenshot({ path: `${SHOTS}/about-domestic.png` })

    await open('main', '#/')
    const panel = await open('panel', '#/panel')
    await host.emitFromNative('dock-open-panel', 'bag', 'main')
    const labels = panel.locator('.tab-btn .tab-btn__label')
    await expect.poll(() => labels.allTextContents()).toEqual(['背包', '图鉴', '合成', '联机', '设置', '收起'])
    if (SHOTS) await panel.screenshot({ path: `${SHOTS}/panel-domestic.png` })
    expect(errors).toEqual([])
  })
})
