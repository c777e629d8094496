import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Browser, Page } from 'playwright-core'
import { installFakeDesktop } from '../../shell/busDesktop.fake'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'

// The pet page's boot block in Chromium over the fake bridge, on a bare page
// that loads the served module; the page's store and login are stand-ins.
const BLANK_PAGE = 'tests/pages/blank.html'

const RECORD = {
  cpu: { logical_cores: 2, model: 'Test CPU', physical_cores: 1 },
  display_names: [{ device_name: 'right', name: 'DELL U2720Q' }],
  gpus: [],
  memory: { available_mib: 900, total_mib: 1900 },
  runtime: { webview_version: '102.0.5005.177' },
  system: { os: 'Linux', version: '6.1.0' },
}

interface PageScope {
  runs: Array<Promise<boolean>>
  order: string[]
  start(): Promise<boolean>
}

let browser: Browser

beforeAll(async () => {
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
})

async function openPetWindow(record: unknown | 'never', options: { clock?: boolean } = {}): Promise<{ page: Page; host: FakeIpcHost }> {
  const context = await browser.newContext()
  if (options.clock) await context.clock.install({ time: Date.UTC(2025, 5, 1) })
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  installFakeDesktop(host.bus, {
    monitors: [
      { name: 'left', x: 0, y: 0, width: 1920, height: 1080, primary: true },
      { name: 'right', x: 1920, y: 0, width: 1280, height: 1024, workArea: { x: 1920, y: 0, width: 1280, height: 992 } },
    ],
    windows: [{ label: 'main', x: 1920, y: 0, width: 1280, height: 1024 }],
  })
  host.bus.handle('write_app_log', () => null)
  host.bus.handle('get_boot_diagnostics', () => (record === 'never' ? new Promise(() => {}) : record))
  host.bus.handle('is_elevated_autostart_enabled', () => false)
  const page = await host.openWindow('main', BLANK_PAGE)
  await page.addScriptTag({
    type: 'module',
    content: `
      import { collectBootDiagnostics } from '/pet/diagnostics/bootDiagnostics.ts'
      import { invoke } from '/shell/bridge.ts'
      const scope = window
      scope.order = []
      let loggedIn = false
      const deps = {
        isLoggedIn: () => loggedIn,
        nickname: () => ' Nolu ',
        cuid: () => ' c-1 ',
        hydrateLocalClickCountFromDisk: async () => { scope.order.push('hydrate') },
        bootstrapAuthIfInfoToken: async () => { scope.order.push('bootstrap'); loggedIn = true; return true },
        queryLaunchAtLogin: () => invoke('is_elevated_autostart_enabled'),
        isAppUpdaterEnabled: () => true,
      }
      scope.runs = []
      scope.start = () => { const run = collectBootDiagnostics(deps); scope.runs.push(run); return run }
    `,
  })
  await page.waitForFunction(() => 'start' in window)
  return { page, host }
}

function bootLines(host: FakeIpcHost): string[] {
  return host.bus.callsTo('write_app_log').map((call) => String(call.args.message))
}

describe('boot diagnostics in the pet window', () => {
  it('places the pet on the second monitor of the primary-first list and names it', async () => {
    const { page, host } = await openPetWindow(RECORD)
    expect(await page.evaluate(() => (window as unknown as PageScope).start())).toBe(true)
    const display = bootLines(host).filter((line) => line.startsWith('[DISPLAY]'))
    expect(display).toEqual([
      '[DISPLAY] event=boot count=2 current=2 primary=1 window_bounds_px="1920,0,1280x1024"',
      '[DISPLAY] event=boot index=1 name=unknown device_name="left" primary=true current=false bounds_px="0,0,1920x1080" work_area_px="0,0,1920x1080" scale=1',
      '[DISPLAY] event=boot index=2 name="DELL U2720Q" device_name="right" primary=false current=true bounds_px="1920,0,1280x1024" work_area_px="1920,0,1280x992" scale=1',
    ])
    expect(bootLines(host)).toContain('[GPU] event=boot count=0 active_renderer=unknown')
    expect(bootLines(host)).toContain('[SETTINGS] event=boot group="startup" launch_at_login_saved=false launch_at_login_actual=false')
    await page.context().close()
  })

  it('falls back to "unavailable_or_timeout" when the record takes longer than 4000 ms', async () => {
    const { page, host } = await openPetWindow('never', { clock: true })
    await page.evaluate(() => void (window as unknown as PageScope).start())
    await expect.poll(() => bootLines(host).some((line) => line.startsWith('[SETTINGS] event=boot group="startup"'))).toBe(true)
    await page.clock.runFor(3000)
    expect(bootLines(host).some((line) => line.startsWith('[SYSTEM]'))).toBe(false)
    await page.clock.runFor(1000)
    await expect.poll(() => bootLines(host).some((line) => line.startsWith('[AUTH]'))).toBe(true)
    const lines = bootLines(host)
    for (const area of ['SYSTEM', 'CPU', 'MEMORY']) expect(lines).toContain(`[${area}] event=boot status="unavailable_or_timeout"`)
    expect(lines).toContain('[RUNTIME] event=boot webview_version=unknown')
    expect(lines).toContain('[GPU] event=boot status="unavailable_or_timeout" active_renderer=unknown')
    expect(lines.filter((line) => line.includes(' index=')).every((line) => line.includes(' name=unknown '))).toBe(true)
    await page.context().close()
  })

  it('restores the clicks before the login of a stored token, and writes the block once', async () => {
    const { page, host } = await openPetWindow(RECORD)
    await page.evaluate(() => {
      document.cookie = 'fendral_infoToken=tok-SECRET-0451; path=/'
    })
    const [first, second] = await page.evaluate(async () => {
      const scope = window as unknown as PageScope
      const a = scope.start()
      const b = scope.start()
      return [await a, a === b] as const
    })
    expect([first, second]).toEqual([true, true])
    expect(await page.evaluate(() => (window as unknown as PageScope).order)).toEqual(['hydrate', 'bootstrap'])
    const lines = bootLines(host)
    expect(lines.at(-1)).toBe('[AUTH] event=boot logged_in=true nickname="Nolu" cuid="c-1"')
    expect(lines.filter((line) => line.startsWith('[APP]'))).toHaveLength(1)
    expect(lines.join('\n')).not.toContain('tok-SECRET-0451')
    await page.context().close()
  })
})
