import { beforeEach, describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import type { NetworkSnapshot } from '../../services/networkMonitor'
import { useBrowserPerFile } from './browser'
import { answerRootStartup } from './rootStartup'
import { createFakeIpcHost } from './fakeIpc'
import { standinControl } from './standin'

// Bad service replies in a real page: each must end as a diagnostic line and
// a counter entry, never as a script error.
const HEALTH = '/api/common/activity-config'
const ALLOW_LIST = '/pandrel-api/frontend/report/config'
const REPORTS = '/pandrel-api/frontend/report/event-tracking'
const READ_SNAPSHOT = "import('/services/networkMonitor.ts').then((m) => ({ ...m.networkSnapshot }))"

const { newContext } = useBrowserPerFile()

// Pages of earlier files and tests send their last counts as their contexts
// close, and the stand-in may take such a count after a reset: each test reads
// the reports its own page sent, as the stand-in answered them.
beforeEach(async () => {
  await standinControl(inject('standinOrigin'), 'reset', {})
})

async function openMainWindow() {
  const context = await newContext()
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  const lines: string[] = []
  // The root's start-up commands; a refusal would be counted.
  answerRootStartup(host.bus)
  host.bus.handle('write_app_log', (args) => void lines.push(String(args.message)))
  // The pet page's start-up commands; refusals would be counted too.
  for (const command of ['set_elevated_autostart', 'set_main_skip_taskbar', 'set_main_force_cursor_ignore', 'open_about_window']) {
    host.bus.handle(command, () => null)
  }
  host.bus.handle('plugin:autostart|is_enabled', () => false)
  // The page's report requests the stand-in took, and whether the allow-list was answered.
  const reports: unknown[] = []
  const answered = { allowList: false }
  context.on('response', (response) => {
    const request = response.request()
    const path = new URL(response.url()).pathname
    if (request.method() !== 'POST') return
    if (path === ALLOW_LIST) answered.allowList = true
    if (path === REPORTS && response.ok()) reports.push(JSON.parse(request.postData() ?? 'null'))
  })
  await context.clock.install({ time: Date.UTC(2025, 5, 1) })
  await context.clock.pauseAt(Date.UTC(2025, 5, 1, 0, 0, 1))
  const page = await host.openWindow('main', '#/')
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  await page.locator('[data-page="main"]').waitFor()
  return { page, lines, errors, reports, answered }
}

const snapshot = (page: Page) => page.evaluate(READ_SNAPSHOT) as Promise<NetworkSnapshot>

describe('bad service replies', () => {
  it('an unreadable allow-list and a dropped health request give offline and a log line, and no report', async () => {
    const standin = inject('standinOrigin')
    await standinControl(standin, 'faults', { path: ALLOW_LIST, text: '<html>proxy error</html>', contentType: 'text/html' })
    await standinControl(standin, 'faults', { path: HEALTH, drop: true })
    const { page, lines, errors, reports } = await openMainWindow()
    await page.clock.runFor(1)
    await expect.poll(() => snapshot(page)).toMatchObject({ status: 'offline', reason: 'healthcheck' })
    await expect.poll(() => lines).toContain('[NETWORK] event=offline_confirmed source="healthcheck" retry_attempt=1')

    await page.clock.runFor(30_000)
    await page.waitForTimeout(200)
    expect(reports).toEqual([])
    expect(errors).toEqual([])
  })

  it('a health request that never answers times out into offline', async () => {
    // Every request of that path hangs: the pet page's activity request may come before the health request.
    await standinControl(inject('standinOrigin'), 'faults', { path: HEALTH, hang: true })
    const { page, errors } = await openMainWindow()
    await page.clock.runFor(1)
    await page.waitForTimeout(200)
    expect((await snapshot(page)).status).toBe('reconnecting')
    await page.clock.runFor(3000)
    await expect.poll(() => snapshot(page)).toMatchObject({ status: 'offline', reason: 'healthcheck', retryAttempt: 1 })
    expect(errors).toEqual([])
  })

  it('an uncaught script error is logged and reported as a count', async () => {
    const { page, lines, errors, reports, answered } = await openMainWindow()
    await page.clock.runFor(1)
    await expect.poll(() => snapshot(page)).toMatchObject({ status: 'online' })
    // The allow-list's time limit runs on the page's clock: moved on before the answer, it would
    // leave the page with nothing allowed.
    await expect.poll(() => answered.allowList).toBe(true)
    await page.addScriptTag({ content: "throw new RangeError('gauge out of range')" })
    await expect.poll(() => lines.find((l) => l.startsWith('[RUNTIME] unhandled_error'))).toMatch(
      /^\[RUNTIME\] unhandled_error\nRangeError: gauge out of range\n/,
    )
    await page.clock.runFor(30_000)
    await expect.poll(() => reports).toEqual([{ 'runtime:unhandled_error': 1 }])
    expect(errors).toEqual(['gauge out of range'])
  })
})
