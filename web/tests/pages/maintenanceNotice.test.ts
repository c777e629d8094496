import { describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowserPerFile } from './browser'
import { answerRootStartup } from './rootStartup'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { standinControl } from './standin'

// The maintenance face of the update page in Chromium, on the fake bus, with
// the stand-in as the notice's asset host.
const { newContext } = useBrowserPerFile()


interface NoticeAnswers {
  payload?: unknown
  active?: boolean
  /** Holds the start-up query until the test releases it. */
  hold?: Promise<void>
}

async function openUpdateWindow(answers: NoticeAnswers = {}) {
  const context = await newContext()
  const host: FakeIpcHost = await createFakeIpcHost(context, inject('baseUrl'))
  const bus = host.bus
  answerRootStartup(bus, ['main', 'update'])
  bus.handle('get_maintenance_notice_payload', async () => {
    await answers.hold
    return answers.payload ?? null
  })
  bus.handle('has_maintenance_notice', async () => {
    await answers.hold
    return answers.active ?? false
  })
  bus.handle('hide_main_after_maintenance_notice_ready', () => null)
  bus.handle('exit_maintenance_app', () => null)
  bus.handle('plugin:window|start_dragging', () => null)
  await context.addInitScript(() => localStorage.setItem('nolumoxle-locale', 'en'))
  const page = await context.newPage()
  const console: string[] = []
  const errors: string[] = []
  page.on('console', (message) => console.push(message.text()))
  page.on('pageerror', (error) => errors.push(error.message))
  await host.install(page, 'update')
  await page.goto(new URL('#/update', inject('baseUrl')).href)
  await page.locator('[data-page="update"]').waitFor()
  // The page asks for the stored notice as it mounts.
  await expect.poll(() => bus.callsTo('has_maintenance_notice').length).toBe(1)
  return { host, bus, page, console, errors }
}

const title = (page: Page) => page.locator('.maintenance-notice__title').innerText()
const content = (page: Page) => page.locator('.maintenance-notice__content').innerText()
const dictRequests = async () =>
  ((await standinControl(inject('standinOrigin'), 'dict-requests')) as Array<{ path: string }>).map((r) => r.path)

describe('maintenance notice page', () => {
  it('opens by event while the start-up query is out, and the query does not close it', async () => {
    let release!: () => void
    const hold = new Promise<void>((resolve) => (release = resolve))
    const { host, bus, page, errors } = await openUpdateWindow({ hold, active: false })
    await host.emitFromNative('maintenance-notice-open', null)
    await page.locator('[role="dialog"]').waitFor()
    release()
    await bus.idle()
    await page.waitForTimeout(100)
    expect(await page.locator('[role="dialog"]').count()).toBe(1)
    expect(await title(page)).toBe('Server Maintenance')
    // The other windows are hidden once the notice is painted, once.
    await expect.poll(() => bus.callsTo('hide_main_after_maintenance_notice_ready').length).toBe(1)
    expect(errors).toEqual([])
  })

  it('opens from the stored notice when it came before the page was ready', async () => {
    const { page } = await openUpdateWindow({
      active: true,
      payload: { assetsHost: null, titleGroup: 'web', titleKey: 'setting_title', contentGroup: 'web', contentKey: 'update_notes' },
    })
    await page.locator('[role="dialog"]').waitFor()
    // Keys the language has, without an asset host: no dictionary, the table's texts.
    expect(await title(page)).toBe('Settings')
    expect(await content(page)).toBe("What's New")
    expect(await dictRequests()).toEqual([])
  })

  it('a second event with a null payload keeps the texts of the first', async () => {
    const { host, page } = await openUpdateWindow()
    await host.emitFromNative('maintenance-notice-open', { titleGroup: 'web', titleKey: 'setting_title' })
    await expect.poll(() => title(page)).toBe('Settings')
    await host.emitFromNative('maintenance-notice-open', null)
    await page.waitForTimeout(100)
    expect(await title(page)).toBe('Settings')
  })

  it('a key the language lacks shows the built-in title, even when the remote dictionary has it', async () => {
    const origin = inject('standinOrigin')
    await standinControl(origin, 'dict-language', {
      lang: 'en',
      body: { web: { maintenance_custom_title: 'Remote only', maintenance_notice_content: 'Back <b>soon</b> & <img src=x>\nsecond line' } },
    })
    const { host, page, errors } = await openUpdateWindow()
    await host.emitFromNative('maintenance-notice-open', {
      assetsHost: origin,
      titleGroup: 'web',
      titleKey: 'maintenance_custom_title',
      contentGroup: 'web',
      contentKey: 'maintenance_notice_content',
    })
    await expect.poll(() => content(page)).toBe('Back <b>soon</b> & <img src=x>\nsecond line')
    expect(await title(page)).toBe('Server Maintenance')
    // Remote texts stay text.
    expect(await page.locator('.maintenance-notice__content b, .maintenance-notice__content img').count()).toBe(0)
    expect(await dictRequests()).toEqual(['/app/json-host/dict_host.json', '/app/json-host/dict/en.json'])
    expect(errors).toEqual([])
  })

  it('a new language loads the notice dictionary once for it', async () => {
    const origin = inject('standinOrigin')
    const { host, page } = await openUpdateWindow()
    await host.emitFromNative('maintenance-notice-open', { assetsHost: origin })
    await expect.poll(dictRequests).toEqual(['/app/json-host/dict_host.json', '/app/json-host/dict/en.json'])
    await host.emitFromNative('plim-settings-locale', { locale: 'jp' })
    await expect.poll(async () => (await dictRequests()).filter((p) => p.endsWith('/jp.json')).length).toBe(1)
    await page.waitForTimeout(200)
    expect((await dictRequests()).filter((p) => p.endsWith('.json') && p.includes('/dict/'))).toEqual([
      '/app/json-host/dict/en.json',
      '/app/json-host/dict/jp.json',
    ])
    expect(await page.locator('[data-locale="jp"]').count()).toBe(1)
  })

  it('an asset host the page may not reach leaves the local texts', async () => {
    const { host, page, console } = await openUpdateWindow()
    await host.emitFromNative('maintenance-notice-open', { assetsHost: 'http://blocked.invalid', titleGroup: 'web', titleKey: 'setting_title' })
    await expect.poll(() => console.some((line) => line.startsWith('[maintenance-notice] remote dictionary unavailable; using local text'))).toBe(true)
    expect(await title(page)).toBe('Settings')
    expect(await content(page)).toContain('maintenance')
  })

  it.each([
    ['the close icon', '.maintenance-notice__close'],
    ['the confirm button', '.maintenance-notice__confirm'],
  ])('%s ends the program', async (_name, selector) => {
    const { host, bus, page } = await openUpdateWindow()
    await host.emitFromNative('maintenance-notice-open', null)
    const button = page.locator(selector)
    expect(await button.getAttribute('aria-label') ?? (await button.innerText())).toBe('Confirm')
    await button.click()
    await expect.poll(() => bus.callsTo('exit_maintenance_app').length).toBe(1)
  })

  it('drags the window from the panel but not from the text', async () => {
    const { host, bus, page } = await openUpdateWindow()
    await host.emitFromNative('maintenance-notice-open', null)
    await page.locator('.maintenance-notice__content').dispatchEvent('mousedown', { button: 0 })
    await page.locator('.maintenance-notice__title').dispatchEvent('mousedown', { button: 0 })
    await expect.poll(() => bus.callsTo('plugin:window|start_dragging').length).toBe(1)
  })
})
