import { describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowserPerFile } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'

// The about window's page on its own, in Chromium with the fake bridge.
const browser = useBrowserPerFile()
const SHOTS = process.env.PANEL_SHOTS_DIR ?? ''

interface AboutWindow {
  host: FakeIpcHost
  page: Page
  errors: string[]
}

async function openAbout(locale = 'en', stored: string | null = null): Promise<AboutWindow> {
  const context = await browser.newContext({ viewport: { width: 720, height: 640 } })
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  for (const command of ['close_about_window', 'plugin:window|set_title', 'plugin:window|start_dragging', 'save_app_ui_locale', 'get_installer_launch_locale', 'write_app_log']) {
    host.bus.handle(command, () => null)
  }
  await context.addInitScript(
    ({ locale, stored }) => {
      localStorage.setItem('nolumoxle-locale', locale)
      if (stored !== null && !sessionStorage.getItem('seeded')) {
        localStorage.setItem('about_startup_skip', stored)
        sessionStorage.setItem('seeded', '1')
      }
    },
    { locale, stored },
  )
  const page = await context.newPage()
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  await host.install(page, 'about')
  await page.goto(new URL('#/about', inject('baseUrl')).href)
  await page.locator('[data-page="about"] .about-body').waitFor()
  return { host, page, errors }
}

const skipStored = (page: Page) => page.evaluate(() => localStorage.getItem('about_startup_skip'))

describe('the about page', { timeout: 60_000 }, () => {
  it.each(['en', 'jp', 'th'])('shows the built-in article in %s under its title', async (locale) => {
    const { page, host, errors } = await openAbout(locale)
    const titles: Record<string, string> = { en: 'About Nolu Moxle', jp: 'Nolu Moxleについて', th: 'เกี่ยวกับ Nolu Moxle' }
    expect(await page.locator('.about-title').textContent()).toBe(titles[locale])
    await expect.poll(() => host.bus.callsTo('plugin:window|set_title').map((c) => c.args.value)).toContain(titles[locale])
    expect(await page.locator('.about-section').count()).toBe(7)
    expect(await page.locator('.about-closing').count()).toBe(1)
    // Only the article scrolls.
    expect(await page.evaluate(() => document.scrollingElement!.scrollHeight <= window.innerHeight)).toBe(true)
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/about-${locale}.png` })
    expect(errors).toEqual([])
  })

  it('close drops an unsaved tick; confirm stores it; confirm unticked clears it', async () => {
    const { page, host } = await openAbout('en')
    const box = page.locator('.about-skip__box')
    await box.check()
    await page.locator('.about-close').click()
    expect(await skipStored(page)).toBeNull()
    expect(await box.isChecked()).toBe(false)
    await box.check()
    await page.locator('.about-confirm').click()
    expect(await skipStored(page)).toBe('1')
    expect(host.bus.callsTo('close_about_window')).toHaveLength(2)
    await box.uncheck()
    await page.locator('.about-confirm').click()
    expect(await skipStored(page)).toBeNull()
  })

  it('re-reads the stored choice on each opening; a stored "true" is no tick', async () => {
    const { page, host } = await openAbout('en', 'true')
    const box = page.locator('.about-skip__box')
    expect(await box.isChecked()).toBe(false)
    await page.evaluate(() => localStorage.setItem('about_startup_skip', '1'))
    await host.emitFromNative('about-open', null, 'about')
    await expect.poll(() => box.isChecked()).toBe(true)
  })

  it('drags from the header background only, with the primary button', async () => {
    const { page, host } = await openAbout('en')
    const drags = () => host.bus.callsTo('plugin:window|start_dragging').length
    await page.locator('.about-close').dispatchEvent('mousedown', { button: 0 })
    await page.locator('.about-header').dispatchEvent('mousedown', { button: 2 })
    expect(drags()).toBe(0)
    await page.locator('.about-title').dispatchEvent('mousedown', { button: 0 })
    await expect.poll(drags).toBe(1)
    const prevented = await page.evaluate(() => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true })
      document.querySelector('.about-title')!.dispatchEvent(event)
      return event.defaultPrevented
    })
    expect(prevented).toBe(true)
  })

  it('renders a remote article inert and falls back to the built-in one when it is blank', async () => {
    const { page, errors } = await openAbout('en')
    const setRemote = (html: string) =>
      page.evaluate(`import('/shell/i18n.ts').then((m) => m.i18n.global.mergeLocaleMessage('en', { about_content: ${JSON.stringify(html)} }))`)
    await setRemote('   ')
    await page.waitForTimeout(50)
    expect(await page.locator('.about-section').count()).toBe(7)
    await setRemote(
      '<section class="about-section"><h2 onclick="window.__hit=1">Remote</h2><p>a@b {x}</p><script>window.__hit=2</script>' +
        '<iframe src="about:blank"></iframe><form action="https://evil.example"><input name="q"></form><base href="https://evil.example/">' +
        '<a href="javascript:window.__hit=3">js</a><a href="https://ok.example/" onmouseover="window.__hit=4">ok</a><img src=x onerror="window.__hit=5"></section>' +
        '<p class="about-closing">Bye</p>',
    )
    await page.locator('.about-body--remote').waitFor()
    const body = page.locator('.about-body--remote')
    expect(await body.innerHTML()).toBe(
      '<section class="about-section"><h2>Remote</h2><p>a@b {x}</p><a>js</a><a href="https://ok.example/">ok</a></section><p class="about-closing">Bye</p>',
    )
    await page.locator('.about-body--remote h2').click()
    await page.locator('.about-body--remote a[href]').hover()
    await page.locator('.about-body--remote a[href]').click()
    expect(await page.evaluate(() => (window as unknown as { __hit?: number }).__hit)).toBeUndefined()
    expect(page.url()).toContain('#/about')
    expect(await page.locator('.about-close').getAttribute('aria-label')).toBe('Confirm')
    expect(errors).toEqual([])
  })
})
