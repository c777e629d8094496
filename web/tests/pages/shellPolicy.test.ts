import { readFileSync } from 'node:fs'
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Page } from 'playwright-core'
import type { ViteDevServer } from 'vite'
import { nativeBuildSettings } from '../../buildSettings'
import { useBrowserPerFile } from './browser'
import { createFakeIpcHost } from './fakeIpc'
import { startPageServer } from './serve'
import { standinControl } from './standin'

// The installer's and the uninstaller's pages under the content security
// policy their configuration names, in a build whose API host is another
// origin than the analytics collector (test builds otherwise share one): the
// failure counters go to the API host and must get through.
// The document is served through the test's route (to carry the policy), which
// hides the loopback address it came from: the loopback checks would then
// refuse every request to the stand-in, as to a page of the internet.
const { newContext } = useBrowserPerFile(['--disable-features=LocalNetworkAccessChecks'])

type Csp = Record<string, string[]>

/** The policy of a program's configuration, its "{setting}" sources taken from the web build's settings. */
function shellPolicy(program: string, settings: Record<string, string>): string {
  const app = JSON.parse(readFileSync(new URL(`../../../config/${program}/app.json`, import.meta.url), 'utf8')) as { security: { csp: Csp } }
  const csp = app.security.csp
  const names = ['default-src', ...Object.keys(csp).filter((name) => name !== 'default-src').sort()]
  return names
    .map((name) => {
      const sources = csp[name]!.map((source) => source.replace(/^\{([A-Za-z][A-Za-z0-9]*)\}$/, (_m, key: string) => settings[key] ?? `{${key}}`))
      return [name, ...new Set(sources)].join(' ')
    })
    .join('; ')
}

let server: ViteDevServer
let baseUrl: string
let settings: Record<string, string>

beforeAll(async () => {
  const standin = inject('standinOrigin')
  // The collector on "localhost", the API on "127.0.0.1": the same stand-in, two origins.
  const collector = `${standin.replace('127.0.0.1', 'localhost')}/collector/`
  const previous = process.env.NOLU_ANALYTICS_URL
  process.env.NOLU_ANALYTICS_URL = collector
  try {
    ;({ server, baseUrl } = await startPageServer(`${standin}/`))
    settings = nativeBuildSettings({ NOLU_API_HOST: `${standin}/`, NOLU_ANALYTICS_URL: collector })
  } finally {
    if (previous === undefined) delete process.env.NOLU_ANALYTICS_URL
    else process.env.NOLU_ANALYTICS_URL = previous
  }
})

afterAll(async () => {
  await server?.close()
})

async function openUnderPolicy(program: string, label: string, route: string, failing: string): Promise<{ page: Page; violations: string[] }> {
  const context = await newContext()
  const host = await createFakeIpcHost(context, baseUrl)
  host.bus.handle('get_track_os_info', () => ({ os: 'Linux', osVersion: '6.1.0' }))
  host.bus.handle('plugin:app|version', () => '1.0.4')
  for (const command of ['get_installed_app_locale', 'get_preferred_system_ui_languages', 'get_installer_launch_mode'])
    host.bus.handle(command, () => null)
  host.bus.handle('plugin:path|resolve_directory', () => '/home/u/.local/share')
  host.bus.handle('inspect_install_directory', () => ({ hasExistingInstallation: false }))
  for (const command of ['minimize', 'close', 'set_size', 'start_dragging']) host.bus.handle(`plugin:window|${command}`, () => null)
  host.bus.handle(failing, () => {
    throw 'refused for the test'
  })
  const policy = shellPolicy(program, settings)
  // The program serves its page with the policy; here the document gets it as a header.
  await context.route(
    (url) => url.origin === new URL(baseUrl).origin && url.pathname === '/',
    async (route) => {
      const response = await route.fetch()
      await route.fulfill({ response, headers: { ...response.headers(), 'content-security-policy': policy } })
    },
  )
  const page = await host.openWindow(label, route)
  const violations: string[] = []
  page.on('console', (message) => {
    if (process.env.POLICY_DEBUG) console.log('[page]', message.type(), message.text())
    if (message.type() === 'error' && message.text().includes('Content Security Policy')) violations.push(message.text())
  })
  await page.locator(`[data-page="${route.slice(2)}"]`).waitFor()
  return { page, violations }
}

const reports = () => standinControl(inject('standinOrigin'), 'alert-reports') as Promise<Array<Record<string, number>>>
const flush = (page: Page) => page.evaluate("import('/services/alertReport.ts').then((m) => m.flushAlertReports())")

describe('shell pages under their content security policy', () => {
  it('the API host and the collector are both named when they are two origins', () => {
    const connect = shellPolicy('NoluMoxleUninstaller', settings)
      .split('; ')
      .find((d) => d.startsWith('connect-src '))!
    expect(connect.split(' ').slice(1).sort()).toEqual([settings.analyticsCollector, settings.apiHost].sort())
    expect(settings.analyticsCollector).not.toBe(settings.apiHost)
  })

  it('the uninstaller counts a failed removal at the API host', async () => {
    const { page, violations } = await openUnderPolicy('NoluMoxleUninstaller', 'uninstaller-shell', '#/uninstaller', 'is_installed_app_running')
    await page.click('[data-action="uninstall"]')
    await page.locator('[data-dialog="notice"]').waitFor()
    await flush(page)
    await expect.poll(reports).toEqual([{ 'installer:uninstall_failed': 1 }])
    expect(violations).toEqual([])
  })

  it('the installer counts a failed install at the API host', async () => {
    const { page, violations } = await openUnderPolicy('NoluMoxleSetup', 'installer-shell', '#/installer', 'start_silent_nsis_install')
    await page.click('[data-action="agree"]')
    await page.click('[data-action="install"]')
    await expect.poll(() => page.locator('[data-page="installer"]').getAttribute('data-installer-page')).toBe('failed')
    await flush(page)
    await expect.poll(reports).toEqual([{ 'installer:install_failed': 1 }])
    expect(violations).toEqual([])
  })
})
