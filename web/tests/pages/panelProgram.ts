// The panel page's test program: the panel (and the pet page in "main") on
// one fake bus whose panel window commands behave as the native side's.

import { afterAll, afterEach, beforeAll, expect, inject } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { answerPetAndPanel } from './petPanelBus'
import { standinControl } from './standin'

export interface OpenOptions {
  /** A login token for the stand-in, set as the login cookies. */
  token?: { value: string; expire: number }
}

export interface Program {
  host: FakeIpcHost
  pages: Record<string, Page>
  errors: string[]
  panelFails: Set<string>
}

const ROUTE: Record<string, string> = { main: '#/', panel: '#/panel' }

/** Opens programs in new contexts of `browser`; the lists collect them for the tests' clean-up. */
export function panelPrograms(browser: () => Browser, contexts: BrowserContext[], programs: Program[]) {
  async function openProgram(labels: string[], routes: Record<string, string> = {}, options: OpenOptions = {}): Promise<Program> {
    const context = await browser().newContext({ viewport: { width: 1100, height: 760 } })
    if (options.token) {
      await context.addCookies([
        { name: 'fendral_infoToken', value: options.token.value, url: inject('baseUrl') },
        { name: 'fendral_lastLoginTime', value: String(options.token.expire), url: inject('baseUrl') },
      ])
    }
    contexts.push(context)
    const host = await createFakeIpcHost(context, inject('baseUrl'))
    const bus = host.bus
    const panelFails = new Set<string>()
    await answerPetAndPanel(context, bus, labels)
    for (const command of ['plugin:window|start_dragging', 'plugin:window|start_resize_dragging']) bus.handle(command, () => null)
    for (const command of ['close_panel_window', 'raise_panel_window_above_pets', 'set_panel_window_collapsed'])
      bus.handle(command, () => {
        if (panelFails.has(command)) throw `${command} failed`
        return null
      })
    const pages: Record<string, Page> = {}
    const errors: string[] = []
    for (const label of labels) {
      const page = await context.newPage()
      page.on('pageerror', (error) => errors.push(`${label}: ${error.message}`))
      await host.install(page, label)
      await page.goto(new URL(routes[label] ?? ROUTE[label]!, inject('baseUrl')).href)
      await page.locator(`[data-page="${label}"]`).waitFor()
      pages[label] = page
    }
    await pages[labels[0]!]!.waitForTimeout(300)
    const program = { host, pages, errors, panelFails }
    programs.push(program)
    return program
  }

  const emitted = (host: FakeIpcHost, event: string) =>
    host.bus
      .callsTo('plugin:event|emit')
      .filter((call) => call.args.event === event)
      .map((call) => ({ label: call.label, payload: call.args.payload }))

  const actionsOf = (host: FakeIpcHost) => emitted(host, 'plim-panel-action').map((e) => e.payload as { type: string; key?: string })

  const calls = (host: FakeIpcHost, command: string) => host.bus.callsTo(command).map((c) => c.args)

  return { openProgram, emitted, actionsOf, calls }
}

/** Registers a test file's browser and clean-up hooks and returns its program helpers. */
export function panelTestPrograms() {
  let browser: Browser
  const contexts: BrowserContext[] = []
  const programs: Program[] = []
  beforeAll(async () => {
    browser = await launchChromium()
  })
  afterAll(async () => {
    await browser?.close()
  })
  afterEach(async () => {
    const errors = programs.splice(0).flatMap((program) => program.errors)
    for (const context of contexts.splice(0)) await context.close()
    expect(errors).toEqual([])
    await standinControl(inject('standinOrigin'), 'reset', {})
  })
  return panelPrograms(() => browser, contexts, programs)
}
