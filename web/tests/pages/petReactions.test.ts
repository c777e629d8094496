import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import type { PetHarness } from './petReactionsHarness'

// The pet page's reactions to the tray and dock menus and to the settings, in
// Chromium on the fake bus: the modules run in a bare page as the window
// `main`, the menus' events come from the native side.
const BLANK_PAGE = 'tests/pages/blank.html'
const SETTINGS_KEY = 'nolumoxle-settings'

type Scope = typeof globalThis & { petHarness: PetHarness }

let browser: Browser
const contexts: BrowserContext[] = []

beforeAll(async () => {
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
})

afterEach(async () => {
  for (const context of contexts.splice(0)) await context.close()
})

interface Pet {
  host: FakeIpcHost
  page: Page
  effects(): Promise<string[]>
  /** The bus calls of the page since the harness was ready, as "command {args}". */
  calls(): string[]
}

async function openPet(settings: Record<string, unknown> = {}): Promise<Pet> {
  const context = await browser.newContext()
  contexts.push(context)
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  host.bus.handle('get_app_shortcuts', () => ({
    gameMode: { modifiers: 0, key: 118 },
    switchScreen: { modifiers: 0, key: 119 },
    togglePet: { modifiers: 0, key: 120 },
  }))
  for (const command of ['sync_native_menu', 'set_main_skip_taskbar', 'write_app_log']) host.bus.handle(command, () => null)
  await context.addInitScript(
    ({ key, value }) => localStorage.setItem(key, value),
    { key: SETTINGS_KEY, value: JSON.stringify(settings) },
  )
  const page = await host.openWindow('main', BLANK_PAGE)
  const errors: string[] = []
  page.on('pageerror', (e) => errors.push(e.message))
  await page.addScriptTag({ type: 'module', content: "import '/tests/pages/petReactionsHarness.ts'" })
  await page.waitForFunction(() => 'petHarness' in window)
  await page.evaluate(() => (window as unknown as Scope).petHarness.ready)
  const start = host.bus.calls.length
  return {
    host,
    page,
    effects: () => page.evaluate(() => [...(window as unknown as Scope).petHarness.effects]),
    calls: () =>
      host.bus.calls
        .slice(start)
        .filter((c) => !['get_app_shortcuts', 'write_app_log'].includes(c.command))
        .map((c) => `${c.command} ${JSON.stringify(c.args.event ?? c.args.gameMode ?? c.args.skip ?? '')}`),
  }
}

const settle = (page: Page) => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 150)))

const MENU_EVENTS: Array<[string, unknown]> = [
  ['tray-quit', null],
  ['tray-restart', null],
  ['tray-toggle-pet-visibility', null],
  ['tray-set-pet-scale', 150],
  ['tray-set-window-opacity', 50],
  ['tray-toggle-window-passthrough', null],
  ['tray-toggle-game-mode', null],
  ['dock-open-panel', 'atlas'],
]

describe('tray and dock events on the pet page', () => {
  it('act once each when no update is forced', async () => {
    const pet = await openPet()
    for (const [event, payload] of MENU_EVENTS) await pet.host.emitFromNative(event, payload)
    await settle(pet.page)

    expect(await pet.effects()).toEqual([
      'quit',
      'restart',
      'close emote menu',
      'sync hit regions',
      'pet scale 150',
      'apply opacity 50',
      'track drag_disable true',
      'track game_mode true',
      'toast game_mode_entered',
      'close emote fan',
      'open panel atlas',
    ])
    const stored = await pet.page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '{}'), SETTINGS_KEY)
    expect(stored).toMatchObject({ windowOpacity: 50, windowPassthrough: true, gameMode: true })
  })

  it('while an update is forced only quit acts and the panel request shows the lock hint', async () => {
    const pet = await openPet()
    await pet.page.evaluate(() => void ((window as unknown as Scope).petHarness.locked = true))
    for (const [event, payload] of MENU_EVENTS) await pet.host.emitFromNative(event, payload)
    await pet.host.emitFromNative('dock-open-panel', 'nowhere')
    await settle(pet.page)

    expect(await pet.effects()).toEqual(['quit', 'lock hint atlas'])
    expect(pet.calls()).toEqual([])
  })

  it('a game-mode toggle broadcasts and syncs the menus once, though the page hears its own broadcast', async () => {
    const pet = await openPet()
    await pet.host.emitFromNative('tray-toggle-game-mode')
    await settle(pet.page)

    expect(pet.calls()).toEqual([
      'plugin:event|emit "plim-settings-game-mode"',
      'sync_native_menu true',
    ])
    expect(await pet.effects()).toEqual(['track game_mode true', 'toast game_mode_entered', 'close emote fan'])
  })
})

describe('auto game mode on the pet page', () => {
  const fullscreen = (pet: Pet, value: boolean) =>
    pet.page.evaluate((v) => (window as unknown as Scope).petHarness.applyAutoGameModeForFullscreen(v), value)
  const gameMode = (pet: Pet) => pet.page.evaluate(() => (window as unknown as Scope).petHarness.gameMode())

  it('follows fullscreen changes, and a change by hand stays until the next one', async () => {
    const pet = await openPet({ autoGameModeOnFullscreen: true })
    const seen: boolean[] = []
    await fullscreen(pet, true)
    seen.push(await gameMode(pet))
    await pet.host.emitFromNative('tray-toggle-game-mode')
    await settle(pet.page)
    await fullscreen(pet, true)
    seen.push(await gameMode(pet))
    await fullscreen(pet, false)
    seen.push(await gameMode(pet))
    await fullscreen(pet, true)
    seen.push(await gameMode(pet))

    expect(seen).toEqual([true, false, false, true])
  })

  it('does nothing while the setting is off', async () => {
    const pet = await openPet({ autoGameModeOnFullscreen: false })
    await fullscreen(pet, true)
    await settle(pet.page)
    expect(await gameMode(pet)).toBe(false)
    expect(pet.calls()).toEqual([])
  })
})
