import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import type { ViteDevServer } from 'vite'
import type { NetworkSnapshot as Snapshot } from '../../services/networkMonitor'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { startPageServer } from './serve'
import { spawnStandin, type StandinProcess } from './standin'

// This file runs its own stand-in and dev server, so that stopping the
// service here leaves the other page tests alone.
let browser: Browser
let standin: StandinProcess
let vite: { server: ViteDevServer; baseUrl: string }

beforeAll(async () => {
  browser = await launchChromium()
  standin = await spawnStandin()
  vite = await startPageServer(`${standin.origin}/`)
})

afterAll(async () => {
  await browser?.close()
  await vite?.server.close()
  await standin?.stop()
})

// Sent as text: the page imports the module the application itself uses.
const READ_SNAPSHOT = "import('/services/networkMonitor.ts').then((m) => ({ ...m.networkSnapshot }))"

function snapshot(page: Page): Promise<Snapshot> {
  return page.evaluate(READ_SNAPSHOT) as Promise<Snapshot>
}

async function openMainWindow(): Promise<{ context: BrowserContext; host: FakeIpcHost; page: Page; lines: string[]; errors: string[] }> {
  const context = await browser.newContext()
  const host = await createFakeIpcHost(context, vite.baseUrl)
  const lines: string[] = []
  host.bus.handle('write_app_log', (args) => void lines.push(String(args.message)))
  host.bus.handle('get_installer_launch_locale', () => null)
  host.bus.handle('save_app_ui_locale', () => null)
  host.bus.handle('plugin:window|get_all_windows', () => ['main'])
  host.bus.handle('plugin:window|set_title', () => null)
  await context.clock.install({ time: Date.UTC(2025, 5, 1) })
  const page = await host.openWindow('main', '#/')
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  await page.locator('[data-page="main"]').waitFor()
  await expect.poll(async () => (await snapshot(page)).status, { timeout: 10_000 }).toBe('online')
  // From here on the page's time moves only when the test says so.
  await page.clock.pauseAt(Date.UTC(2025, 5, 1, 0, 1))
  return { context, host, page, lines, errors }
}

describe('network monitor in the main window', () => {
  it('goes offline when the service stops and back online on its retry when the service is back', async () => {
    const { context, host, page, lines, errors } = await openMainWindow()

    await standin.stop()
    await host.emitFromNative('plim-native-network-status-changed', { internetAccess: false })
    await page.clock.runFor(1)
    await expect.poll(async () => snapshot(page)).toMatchObject({ status: 'offline', reason: 'healthcheck', retryAttempt: 1 })
    await expect.poll(() => lines).toContain('[NETWORK] event=offline_confirmed source="healthcheck" retry_attempt=1')

    standin = await spawnStandin(standin.port)
    // The first retry comes 2000 to 2400 ms after the failure.
    await page.clock.runFor(1999)
    expect((await snapshot(page)).status).toBe('offline')
    await page.clock.runFor(401)
    await expect.poll(async () => snapshot(page)).toMatchObject({ status: 'online', retryAttempt: 0 })
    expect((await snapshot(page)).reason).toBeUndefined()
    await expect
      .poll(() => lines)
      .toContain('[NETWORK] event=online_restored previous_status="reconnecting" retry_attempt=1')
    expect(errors).toEqual([])
    await context.close()
  })

  it('follows the browser going offline and online', async () => {
    const { context, page, errors } = await openMainWindow()

    await context.setOffline(true)
    await expect.poll(async () => snapshot(page)).toMatchObject({ status: 'offline', reason: 'browser', retryAttempt: 1 })
    await page.clock.runFor(3000)
    await expect.poll(async () => (await snapshot(page)).retryAttempt).toBe(2)

    await context.setOffline(false)
    await page.clock.runFor(1000)
    await expect.poll(async () => snapshot(page)).toMatchObject({ status: 'online', retryAttempt: 0 })
    expect(errors).toEqual([])
    await context.close()
  })
})
