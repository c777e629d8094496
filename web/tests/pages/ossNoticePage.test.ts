import { describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowserPerFile } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { standinControl } from './standin'

// The notice window's page with the stand-in as its dictionary assets host.
const browser = useBrowserPerFile()
const SHOTS = process.env.PANEL_SHOTS_DIR ?? ''

async function openNotice(): Promise<{ host: FakeIpcHost; page: Page; errors: string[]; warnings: string[] }> {
  const context = await browser.newContext({ viewport: { width: 800, height: 700 } })
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  for (const command of ['close_oss_notice_window', 'plugin:window|set_title', 'plugin:window|start_dragging', 'save_app_ui_locale', 'get_installer_launch_locale', 'write_app_log']) {
    host.bus.handle(command, () => null)
  }
  await context.addInitScript((origin) => {
    localStorage.setItem('nolumoxle-locale', 'en')
    localStorage.setItem('appearance_dict_assets_host_v1', origin)
  }, inject('standinOrigin'))
  const page = await context.newPage()
  const errors: string[] = []
  const warnings: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  page.on('console', (message) => message.type() === 'warning' && warnings.push(message.text()))
  await host.install(page, 'oss-notice')
  await page.goto(new URL('#/oss-notice', inject('baseUrl')).href)
  await page.locator('[data-page="oss-notice"]').waitFor()
  return { host, page, errors, warnings }
}

const source = (page: Page) => page.locator('.oss-body').getAttribute('data-source')
const componentNames = (page: Page) => page.locator('.oss-components__name').allTextContents()

describe('the open-source notice page', { timeout: 60_000 }, () => {
  it('shows the built-in notice of what ships, with vue and its licence text', async () => {
    const { host, page, errors } = await openNotice()
    await expect.poll(() => componentNames(page)).toContain('vue')
    expect(await source(page)).toBe('built-in')
    const vueBlock = page.locator('.oss-block', { has: page.locator('h2', { hasText: /^vue \S+ — LICENSE$/ }) })
    expect(await vueBlock.locator('.oss-block__text').textContent()).toContain('Permission is hereby granted')
    expect(await page.locator('.oss-title').textContent()).toBe('Open-Source Notice')
    await expect.poll(() => host.bus.callsTo('plugin:window|set_title').map((c) => c.args.value)).toContain('Open-Source Notice')
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/oss-notice-built-in.png` })
    expect(errors).toEqual([])
  })

  it('shows a valid remote notice, with its line breaks, when the window opens again', async () => {
    const { host, page } = await openNotice()
    await standinControl(inject('standinOrigin'), 'oss-notice', { mode: 'valid' })
    await host.emitFromNative('oss-notice-open', null, 'oss-notice')
    await expect.poll(() => source(page)).toBe('remote')
    expect(await componentNames(page)).toEqual(['Remote Widget', 'remote widget'])
    expect(await page.locator('.oss-block__text').first().textContent()).toBe('Remote MIT text\nsecond line')
    if (SHOTS) await page.screenshot({ path: `${SHOTS}/oss-notice-remote.png` })
  })

  it('refuses an invalid remote notice whole and warns', async () => {
    const { host, page, warnings } = await openNotice()
    await standinControl(inject('standinOrigin'), 'oss-notice', { mode: 'invalid' })
    await host.emitFromNative('oss-notice-open', null, 'oss-notice')
    await expect.poll(() => warnings.filter((w) => w.includes('[oss-notice] remote notice unavailable')).length).toBeGreaterThan(0)
    expect(await source(page)).toBe('built-in')
    await expect.poll(() => componentNames(page)).toContain('vue')
  })

  it('ignores a slow answer that a newer load overtook', async () => {
    const { host, page } = await openNotice()
    const origin = inject('standinOrigin')
    await standinControl(origin, 'oss-notice', { mode: 'valid' })
    await standinControl(origin, 'latency', { ms: 1500, path: '/app/oss-notice-json/oss-notice.dictionary.json' })
    await host.emitFromNative('oss-notice-open', null, 'oss-notice')
    await page.waitForTimeout(200)
    await standinControl(origin, 'latency', { ms: 0, path: '/app/oss-notice-json/oss-notice.dictionary.json' })
    await standinControl(origin, 'oss-notice', { mode: 'invalid' })
    await host.emitFromNative('oss-notice-open', null, 'oss-notice')
    await page.waitForTimeout(2500)
    expect(await source(page)).toBe('built-in')
  })
})
