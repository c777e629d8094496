import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import type * as BridgeModule from '../../shell/bridge'
import { launchChromium } from './browser'
import { LABEL_QUERY_PARAM, createFakeIpcHost } from './fakeIpc'

type PageScope = typeof globalThis & { bridge: typeof BridgeModule; heard: unknown[] }

// The application's own start-up would add its calls to the log: these tests use a bare page.
const BLANK_PAGE = 'tests/pages/blank.html'

let browser: Browser

beforeAll(async () => {
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
})

/** Loads the served bridge module into the page as `window.bridge`. */
async function loadBridge(page: Page): Promise<void> {
  await page.addScriptTag({ type: 'module', content: "import * as b from '/shell/bridge.ts'; window.bridge = b" })
  await page.waitForFunction(() => 'bridge' in window)
}

describe('bridge between two windows in Chromium', () => {
  it('carries an emit from one window to the other and answers an invoke', async () => {
    const context = await browser.newContext()
    const host = await createFakeIpcHost(context, inject('baseUrl'))
    host.bus.handle('load_key_press_count', (args, label) => ({ count: 42, environment: args.environment, label }))
    const errors: string[] = []

    const main = await host.openWindow('main', BLANK_PAGE)
    const panel = await host.openWindow('panel', BLANK_PAGE)
    for (const page of [main, panel]) {
      page.on('pageerror', (e) => errors.push(e.message))
      await loadBridge(page)
    }

    await main.evaluate(async () => {
      const scope = window as unknown as PageScope
      scope.heard = []
      await scope.bridge.listen('plim-panel-action', (e) => scope.heard.push([scope.bridge.currentWindowLabel(), e.payload]))
    })
    const answer = await panel.evaluate(async () => {
      const { bridge } = window as unknown as PageScope
      await bridge.emit('plim-panel-action', { type: 'select-tab', tab: 'bag' })
      await bridge.emitTo('login', 'plim-panel-action', { type: 'not-for-main' })
      const answer = await bridge.invoke('load_key_press_count', { environment: 'global-prod' })
      await bridge.emit('plim-panel-action', { type: 'last' })
      return answer
    })

    expect(answer).toEqual({ count: 42, environment: 'global-prod', label: 'panel' })
    await expect
      .poll(() => main.evaluate(() => (window as unknown as PageScope).heard))
      .toEqual([
        ['main', { type: 'select-tab', tab: 'bag' }],
        ['main', { type: 'last' }],
      ])
    expect(host.bus.calls.map((c) => [c.label, c.command, c.outcome])).toEqual([
      ['main', 'plugin:event|listen', 'resolved'],
      ['panel', 'plugin:event|emit', 'resolved'],
      ['panel', 'plugin:event|emit_to', 'resolved'],
      ['panel', 'load_key_press_count', 'resolved'],
      ['panel', 'plugin:event|emit', 'resolved'],
    ])
    expect(errors).toEqual([])
    await context.close()
  })

  it('takes the label from the query, delivers native events and refuses what the window may not use', async () => {
    const context = await browser.newContext()
    const host = await createFakeIpcHost(context, inject('baseUrl'))
    host.bus.setPermission((label, command) => !(label === 'toast' && command === 'plugin:window|set_title'))
    host.bus.handle('plugin:window|set_title', () => null)
    const page = await context.newPage()
    await host.install(page)
    await page.goto(new URL(`${BLANK_PAGE}?${LABEL_QUERY_PARAM}=toast`, inject('baseUrl')).href)
    await loadBridge(page)

    await page.evaluate(async () => {
      const scope = window as unknown as PageScope
      scope.heard = []
      await scope.bridge.listen('key-press', (e) => scope.heard.push(e.payload))
    })
    await host.emitFromNative('key-press', 'KeyA', 'toast')
    await host.emitFromNative('key-press', 'KeyB', 'main')
    await host.emitFromNative('key-press', 'KeyC')

    const outcome = await page.evaluate(async () => {
      const { bridge } = window as unknown as PageScope
      return bridge
        .getCurrentWindow()
        .setTitle('Nolu Moxle')
        .then(
          () => 'resolved',
          (error: unknown) => error,
        )
    })
    expect(outcome).toBe('command plugin:window|set_title not allowed on window "toast"')
    await expect.poll(() => page.evaluate(() => (window as unknown as PageScope).heard)).toEqual(['KeyA', 'KeyC'])
    await context.close()
  })
})
