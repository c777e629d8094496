import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import type { ViteDevServer } from 'vite'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { answerPetStartup, answerPetWindowLayout } from './petPanelBus'
import { startPageServer } from './serve'
import { spawnStandin, standinControl, type StandinProcess } from './standin'

// The whole pet page in Chromium with the fake bridge: the hit regions it
// declares, what the native pointer events do to the pet, the tray and
// settings reactions and the exit handshake. The window is at the screen's
// origin with scale 1, so screen and page pixels are the same.
let browser: Browser
let standin: StandinProcess
let vite: { server: ViteDevServer; baseUrl: string }
const open: BrowserContext[] = []
const errors: string[] = []
const PLACEMENT_KEY = 'nolumoxle-main-pet-placement-v1'
/** Each test starts the whole page; on a loaded machine that alone can take half a minute. */
const SLOW_MS = 90_000
const SETTINGS_KEY = 'nolumoxle-settings'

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

beforeEach(async () => {
  await standinControl(standin.origin, 'reset', {})
})

afterEach(async () => {
  for (const context of open.splice(0)) await context.close()
  expect(errors.splice(0)).toEqual([])
})

interface Pet {
  host: FakeIpcHost
  page: Page
  disk: { keyPress: number }
}

interface Payload {
  regions: Rect[]
  inputRegions: Rect[]
  updateNativeInput: boolean
  windowPassthrough: boolean
}
interface Rect {
  left: number
  top: number
  width: number
  height: number
}

/** `setup` answers commands differently before the page starts. */
async function openPet(storage: Record<string, unknown> = {}, setup: (host: FakeIpcHost) => void = () => {}): Promise<Pet> {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 } })
  open.push(context)
  const host = await createFakeIpcHost(context, vite.baseUrl)
  const disk = { keyPress: 0 }
  answerPetStartup(host.bus)
  const nulls = [
    'set_main_hit_region',
    'set_main_swallow_mouse',
    'set_native_input_cursor',
    'set_overlay_cursor',
    'sync_main_window_to_current_monitor',
    'save_cumulative_click_count',
    'popup_main_dock_context_menu',
  ]
  for (const command of nulls) host.bus.handle(command, () => null)
  answerPetWindowLayout(context, host.bus)
  host.bus.handle('plugin:window|inner_position', () => ({ x: 0, y: 0 }))
  host.bus.handle('get_app_shortcuts', () => ({}))
  host.bus.handle('load_key_press_count', () => disk.keyPress)
  host.bus.handle('save_key_press_count', (args) => {
    disk.keyPress = args.count as number
    return null
  })
  host.bus.handle('load_cumulative_click_count', () => ({ count: 0, cuid: '', environment: '' }))
  setup(host)
  await context.clock.install({ time: Date.UTC(2025, 5, 1, 8) })
  await context.addInitScript((entries) => {
    if (sessionStorage.getItem('seeded')) return
    sessionStorage.setItem('seeded', '1')
    localStorage.setItem('about_startup_skip', '1')
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, JSON.stringify(value))
  }, storage)
  const page = await context.newPage()
  await host.install(page, 'main')
  page.on('pageerror', (error) => errors.push(error.message))
  await page.goto(new URL('#/', vite.baseUrl).href)
  await page.locator('.pet-dock-content').waitFor()
  const pet = { host, page, disk }
  await settle(pet, 500)
  return pet
}

async function settle(pet: Pet, ms = 50): Promise<void> {
  await pet.page.clock.runFor(ms)
  await pet.host.bus.idle()
}

const poll = <T>(probe: () => T | Promise<T>) => expect.poll(probe, { timeout: 10_000 })
const payloads = (pet: Pet) => pet.host.bus.callsTo('set_main_hit_region').map((c) => (c.args as { payload: Payload }).payload)
const lastInput = (pet: Pet) => payloads(pet).filter((p) => p.updateNativeInput).at(-1)
const box = (pet: Pet, selector: string) =>
  pet.page.locator(selector).first().evaluate((e) => {
    const r = e.getBoundingClientRect()
    return { left: r.left, top: r.top, width: r.width, height: r.height }
  })
const centre = (r: Rect) => ({ x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) })
const inside = (outer: Rect, inner: Rect) =>
  inner.left >= outer.left - 0.5 &&
  inner.top >= outer.top - 0.5 &&
  inner.left + inner.width <= outer.left + outer.width + 0.5 &&
  inner.top + inner.height <= outer.top + outer.height + 0.5
const settings = (pet: Pet) => pet.page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '{}'), SETTINGS_KEY)

async function native(pet: Pet, ...events: Array<[string, unknown]>): Promise<void> {
  for (const [event, payload] of events) {
    await pet.host.emitFromNative(event, payload, 'main')
    await settle(pet, 20)
  }
}

describe('hit regions', { timeout: SLOW_MS }, () => {
  it('are sent for the drawn pet and cleared when the page unmounts', async () => {
    const pet = await openPet()
    const content = await box(pet, '.pet-dock-content')
    await poll(() => lastInput(pet)?.inputRegions.some((r) => inside(r, content) && inside(content, r))).toBe(true)
    const first = lastInput(pet)!
    expect(first.windowPassthrough).toBe(false)
    expect(first.regions.some((r) => inside(r, content))).toBe(true)
    // Unchanged regions are not sent again.
    await settle(pet, 1000)
    const sent = payloads(pet).length
    await pet.page.evaluate(() => window.dispatchEvent(new Event('resize')))
    await settle(pet, 200)
    expect(payloads(pet).length).toBe(sent)

    await pet.page.evaluate(() => (location.hash = '#/about'))
    await pet.page.locator('.pet-dock').waitFor({ state: 'detached' })
    await settle(pet, 200)
    expect(payloads(pet).at(-1)).toMatchObject({ regions: [], inputRegions: [], updateNativeInput: true })
  })
})

describe('native pointer', { timeout: SLOW_MS }, () => {
  it('a press and release on the pet taps it once, swallowing the mouse meanwhile', async () => {
    const pet = await openPet()
    const at = centre(await box(pet, '.plim-wrap'))
    const before = await pet.page.locator('.pet-dock').getAttribute('style')
    await native(pet, ['mouse-move', at], ['mouse-button', { button: 'left', action: 'press' }], ['mouse-button', { button: 'left', action: 'release' }])
    await poll(() => pet.page.locator('.pet-info__count').textContent()).toBe('1')
    expect(pet.host.bus.callsTo('set_main_swallow_mouse').map((c) => c.args.enabled)).toEqual([true, false])
    expect(pet.host.bus.callsTo('set_native_input_cursor').map((c) => c.args.kind)).toContain('grab')
    expect(await pet.page.locator('.pet-dock').getAttribute('style')).toBe(before)
  })

  it('a drag moves the pet, stores its place 380 ms after the drop, and a new start puts it back there', async () => {
    const pet = await openPet()
    const start = await box(pet, '.pet-dock-content')
    const from = centre(start)
    await native(pet, ['mouse-move', from], ['mouse-button', { button: 'left', action: 'press' }])
    // The pet starts in the bottom right corner: the drag goes up and left.
    for (let step = 1; step <= 5; step++) await native(pet, ['mouse-move', { x: from.x - step * 60, y: from.y - step * 20 }])
    const dragged = await box(pet, '.pet-dock-content')
    // The first move only passes the 4 px threshold; the pet then follows the pointer from the press.
    expect(dragged.left - start.left).toBeCloseTo(-300, 0)
    expect(dragged.top - start.top).toBeCloseTo(-100, 0)
    await native(pet, ['mouse-button', { button: 'left', action: 'release' }])
    expect(await pet.page.evaluate((key) => localStorage.getItem(key), PLACEMENT_KEY)).toBeNull()
    await settle(pet, 400)
    const stored = await pet.page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null'), PLACEMENT_KEY)
    expect(stored.x.ratio).toBeGreaterThan(0)
    expect(stored.x.ratio).toBeLessThan(1)
    // The pet did not count the drag as a tap on top of the press.
    expect(await pet.page.locator('.pet-info__count').textContent()).toBe('1')
    // The regions follow the pet to its new place.
    await poll(() => lastInput(pet)?.inputRegions.some((r) => inside(r, dragged) && inside(dragged, r))).toBe(true)

    await pet.page.reload()
    await pet.page.locator('.pet-dock-content').waitFor()
    await settle(pet, 500)
    const restored = await box(pet, '.pet-dock-content')
    expect(restored.left).toBeCloseTo(dragged.left, 0)
    expect(restored.top).toBeCloseTo(dragged.top, 0)
  })

  it('at rest only the part around the pet is drawn; a drag draws all of the window, and the part follows the pet', async () => {
    const pet = await openPet()
    type Frame = { x: number; y: number; width: number; height: number } | null
    const lastFrame = () => (pet.host.bus.callsTo('set_main_window_frame').at(-1)?.args as { frame: Frame } | undefined)?.frame
    const asRect = (f: NonNullable<Frame>): Rect => ({ left: f.x, top: f.y, width: f.width, height: f.height })
    // Everything the pet page draws of the pet at rest lies in the frame: the pet, its count and both chests.
    const drawn = async () => Promise.all(['.pet-column', '.pet-info__count', '.reward-btn >> nth=0', '.reward-btn >> nth=1'].map((s) => box(pet, s)))
    await poll(() => pet.page.locator('.reward-btn').count()).toBe(2)
    await poll(async () => {
      const frame = lastFrame()
      return !!frame && (await drawn()).every((part) => inside(asRect(frame), part))
    }).toBe(true)
    const resting = lastFrame()!
    expect(resting.width * resting.height).toBeLessThan((1280 * 720) / 2)

    const from = centre(await box(pet, '.pet-dock-content'))
    await native(pet, ['mouse-move', from], ['mouse-button', { button: 'left', action: 'press' }], ['mouse-move', { x: from.x - 10, y: from.y }])
    await poll(() => lastFrame()).toBeNull()
    for (let step = 1; step <= 5; step++) await native(pet, ['mouse-move', { x: from.x - step * 80, y: from.y - step * 40 }])
    expect(lastFrame()).toBeNull()
    await native(pet, ['mouse-button', { button: 'left', action: 'release' }])
    await settle(pet, 400)
    await poll(async () => {
      const frame = lastFrame()
      return !!frame && frame.x < resting.x - 300 && (await drawn()).every((part) => inside(asRect(frame), part))
    }).toBe(true)
  })

  it('with dragging disabled a press on the pet only taps it', async () => {
    const pet = await openPet({ [SETTINGS_KEY]: { windowPassthrough: true } })
    const start = await box(pet, '.pet-dock-content')
    const from = centre(start)
    await native(pet, ['mouse-move', from], ['mouse-button', { button: 'left', action: 'press' }])
    for (let step = 1; step <= 3; step++) await native(pet, ['mouse-move', { x: from.x + step * 50, y: from.y }])
    await native(pet, ['mouse-button', { button: 'left', action: 'release' }])
    expect(await box(pet, '.pet-dock-content')).toEqual(start)
    expect(pet.host.bus.callsTo('set_native_input_cursor').map((c) => c.args.kind)).not.toContain('grab')
  })

  it('the lowest button of an open emote fan lies above the left chest button and takes the press there', async () => {
    const pet = await openPet()
    await poll(() => pet.page.locator('.reward-btn').count()).toBe(2)
    await native(pet, ['mouse-move', centre(await box(pet, '.plim-wrap'))], ['mouse-button', { button: 'left', action: 'press' }], ['mouse-button', { button: 'left', action: 'release' }])
    await settle(pet, 100)
    await poll(() => pet.page.locator('.emotion-menu--open .emotion-dot').count()).toBe(5)
    // The buttons spring into their slots on real time: wait until the lowest one rests.
    const lowest = '.emotion-dot-slot--1 .emotion-dot'
    await poll(async () => {
      const before = JSON.stringify(await box(pet, lowest))
      await pet.page.waitForTimeout(150)
      return before === JSON.stringify(await box(pet, lowest))
    }).toBe(true)
    const dot = await box(pet, lowest)
    const chest = await box(pet, '.reward-anchor--left .reward-btn')
    const at = centre(dot)
    expect(inside(chest, { left: at.x, top: at.y, width: 0, height: 0 })).toBe(true)
    if (process.env.PET_SHOT) await pet.page.screenshot({ path: process.env.PET_SHOT.replace(/\.png$/, '-fan-over-chest.png') })
    const hit = await pet.page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest('.emotion-dot-slot')?.className ?? null, at)
    expect(hit).toContain('emotion-dot-slot--1')
    // The rest of the chest still takes the pointer.
    const beside = { x: Math.round(chest.left + chest.width * 0.8), y: Math.round(chest.top + chest.height * 0.8) }
    expect(await pet.page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest('.reward-btn')?.getAttribute('data-side') ?? null, beside)).toBe('left')
    // A routed click there sends the emote, not the chest.
    await native(pet, ['mouse-move', at], ['mouse-button', { button: 'left', action: 'press' }], ['mouse-button', { button: 'left', action: 'release' }])
    await poll(() => pet.page.locator('.local-emotion-bubble').count()).toBe(1)
    expect(await pet.page.locator('.local-emotion-bubble').getAttribute('src')).toMatch(/emote_idle/)
  })
})

describe('tray and settings reactions', { timeout: SLOW_MS }, () => {
  // Each event, then what it changed; under the update lock none of them acts.
  const table: Array<[string, unknown, (pet: Pet) => Promise<unknown>, unknown]> = [
    ['tray-toggle-pet-visibility', null, (pet) => pet.page.locator('.pet-dock').isVisible(), false],
    ['tray-set-window-opacity', 50, async (pet) => (await settings(pet)).windowOpacity, 50],
    ['tray-set-pet-scale', 150, async (pet) => (await settings(pet)).petScale, 150],
    ['tray-toggle-window-passthrough', null, async (pet) => (await settings(pet)).windowPassthrough, true],
    ['tray-toggle-game-mode', null, async (pet) => (await settings(pet)).gameMode, true],
  ]

  it('each tray event has one effect', async () => {
    const pet = await openPet()
    pet.host.bus.clearCalls()
    for (const [event, payload] of table) await native(pet, [event, payload])
    await settle(pet, 200)
    expect(await Promise.all(table.map(([, , read]) => read(pet)))).toEqual(table.map(([, , , after]) => after))
    const broadcasts = pet.host.bus
      .callsTo('plugin:event|emit')
      .map((c) => String(c.args.event))
      .filter((event) => event.startsWith('plim-settings-'))
    expect(broadcasts.sort()).toEqual(
      ['plim-settings-game-mode', 'plim-settings-opacity', 'plim-settings-passthrough', 'plim-settings-pet-scale'].sort(),
    )
    expect(await pet.page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--pet-scale').trim())).toBe('1.5')
  })

  it('under the update lock no tray event acts; the panel request shows the lock hint', async () => {
    const pet = await openPet()
    const before = await Promise.all(table.map(([, , read]) => read(pet)))
    await native(pet, ['plim-force-update-lock', true])
    pet.host.bus.clearCalls()
    for (const [event, payload] of table) await native(pet, [event, payload])
    await native(pet, ['dock-open-panel', 'bag'])
    await settle(pet, 200)
    expect(await Promise.all(table.map(([, , read]) => read(pet)))).toEqual(before)
    const emitted = pet.host.bus.callsTo('plugin:event|emit').map((c) => c.args as { event: string; payload: { message?: string } })
    expect(emitted.filter(({ event }) => event.startsWith('plim-settings-'))).toEqual([])
    const toasts = emitted.filter(({ event }) => ['plim-toast', 'plim-toast-overlay'].includes(event)).map(({ payload }) => payload.message)
    expect(new Set(toasts)).toEqual(new Set(['Please complete the version update first.']))
  })

  it('the game-mode shortcut turns game mode on: a toast, and only the chest buttons take input', async () => {
    const pet = await openPet()
    await poll(() => pet.page.locator('.reward-btn').count()).toBe(2)
    await native(pet, ['app-shortcut', 'gameMode'])
    await settle(pet, 200)
    expect((await settings(pet)).gameMode).toBe(true)
    const chests = await Promise.all([0, 1].map((i) => pet.page.locator('.reward-btn').nth(i).evaluate((e) => {
      const r = e.getBoundingClientRect()
      return { left: r.left, top: r.top, width: r.width, height: r.height }
    })))
    await poll(() => lastInput(pet)?.inputRegions.length).toBe(2)
    expect(lastInput(pet)!.inputRegions.every((r) => chests.some((c) => inside(c, r) && inside(r, c)))).toBe(true)
    expect(await pet.page.getByText('Enter Game Mode').count()).toBe(1)
    // A press beside the chests does not drag the pet in game mode.
    const before = await box(pet, '.pet-dock-content')
    const from = centre(before)
    await native(pet, ['mouse-move', from], ['mouse-button', { button: 'left', action: 'press' }], ['mouse-move', { x: from.x + 100, y: from.y }])
    await native(pet, ['mouse-move', { x: from.x + 200, y: from.y }], ['mouse-button', { button: 'left', action: 'release' }])
    expect(await box(pet, '.pet-dock-content')).toEqual(before)
  })

  it('the desktop refresh follows a full-screen application in and out of game mode', async () => {
    const pet = await openPet({ [SETTINGS_KEY]: { autoGameModeOnFullscreen: true } })
    let fullscreen = true
    const area = () => ({ insets: { left: 0, top: 0, right: 0, bottom: 0 }, autoHideEdge: null, foregroundFullscreen: fullscreen, foregroundApplicationFullscreen: fullscreen })
    pet.host.bus.handle('plugin:window|current_monitor', () => ({ name: 'LEFT', position: { x: 0, y: 0 }, size: { width: 1200, height: 800 }, scaleFactor: 1 }))
    pet.host.bus.handle('get_main_desktop_safe_area', area)
    // One refresh a tick: its calls answer in real time after the clock moved.
    await settle(pet, 1600)
    await poll(async () => (await settings(pet)).gameMode).toBe(true)
    // The program tells of the change (the window in front left full screen); the next tick asks.
    fullscreen = false
    await native(pet, ['plim-desktop-changed', {}])
    await settle(pet, 1600)
    await poll(async () => (await settings(pet)).gameMode).toBe(false)
  })
})

describe('exit handshake', { timeout: SLOW_MS }, () => {
  it('persists the counted clicks before it answers', async () => {
    const pet = await openPet()
    await native(pet, ['key-press', 'KeyA'], ['key-release', 'KeyA'], ['key-press', 'KeyB'], ['key-release', 'KeyB'])
    pet.host.bus.clearCalls()
    await native(pet, ['plim-persist-clicks-before-exit', { requestId: 'exit-1' }])
    await settle(pet, 100)
    const calls = pet.host.bus.calls.map((c) => (c.command === 'plugin:event|emit' ? String(c.args.event) : c.command))
    const saved = calls.indexOf('save_key_press_count')
    const answered = calls.indexOf('plim-persist-clicks-done')
    expect(saved).toBeGreaterThanOrEqual(0)
    expect(answered).toBeGreaterThan(saved)
    expect(pet.disk.keyPress).toBe(2)
    const done = pet.host.bus.callsTo('plugin:event|emit').find((c) => c.args.event === 'plim-persist-clicks-done')
    expect(done?.args.payload).toEqual({ requestId: 'exit-1' })
  })
})

describe('corner', { timeout: SLOW_MS }, () => {
  // A top panel of 30 px and a taskbar of 40 px: the work area is 1200 x 730 from y 30.
  const AREA = { left: 0, top: 30, right: 1200, bottom: 760 }
  const withPanels = (host: FakeIpcHost) => {
    host.bus.handle('get_main_desktop_safe_area', () => ({
      insets: { left: 0, top: 30, right: 0, bottom: 40 },
      autoHideEdge: null,
      foregroundFullscreen: false,
      foregroundApplicationFullscreen: false,
    }))
    host.bus.handle('get_main_taskbar_insets', () => ({ left: 0, top: 30, right: 0, bottom: 40 }))
  }
  /** The corner of the work area the pet's dock (the pet with its headroom) stands in: inside it, at most 24 px from both edges. */
  const cornerOf = (r: Rect) => {
    const gaps = { left: r.left - AREA.left, top: r.top - AREA.top, right: AREA.right - r.left - r.width, bottom: AREA.bottom - r.top - r.height }
    if (Object.values(gaps).some((gap) => gap < -0.5)) return `outside ${JSON.stringify(gaps)}`
    const vertical = gaps.top < gaps.bottom ? 'top' : 'bottom'
    const horizontal = gaps.left < gaps.right ? 'Left' : 'Right'
    if (Math.min(gaps.top, gaps.bottom) > 24 || Math.min(gaps.left, gaps.right) > 24) return `away from the corners ${JSON.stringify(gaps)}`
    return `${vertical}${horizontal}`
  }
  const corner = async (pet: Pet) => cornerOf(await box(pet, '.pet-dock'))

  it('takes the stored corner at start; a corner change from another window puts the pet in that corner of the work area, and a new start keeps it', async () => {
    const pet = await openPet({ [SETTINGS_KEY]: { position: 'topLeft' } }, withPanels)
    expect(pet.host.bus.callsTo('apply_main_window_position').map((c) => c.args)).toEqual([
      { payload: { alwaysOnTop: true, position: 'topLeft', applyPosition: false } },
    ])
    await poll(() => corner(pet)).toBe('topLeft')

    // The settings record is shared by the windows: another one writes the corner and announces it.
    await pet.page.evaluate((key) => {
      localStorage.setItem(key, JSON.stringify({ ...JSON.parse(localStorage.getItem(key) ?? '{}'), position: 'bottomRight' }))
    }, SETTINGS_KEY)
    await native(pet, ['plim-main-window-layout', { reason: 'corner-applied' }])
    await settle(pet, 200)
    await poll(() => corner(pet)).toBe('bottomRight')
    expect(pet.host.bus.callsTo('apply_main_window_position').at(-1)?.args).toEqual({
      payload: { alwaysOnTop: true, position: 'bottomRight', applyPosition: false },
    })
    const placed = await box(pet, '.pet-dock-content')

    await pet.page.reload()
    await pet.page.locator('.pet-dock-content').waitFor()
    await settle(pet, 500)
    expect(await corner(pet)).toBe('bottomRight')
    const again = await box(pet, '.pet-dock-content')
    expect(again.left).toBeCloseTo(placed.left, 0)
    expect(again.top).toBeCloseTo(placed.top, 0)
  })
})

describe('when the page receives the mouse itself', { timeout: SLOW_MS }, () => {
  // The web view could not be made to ignore the mouse: the page's own DOM events reach the pet.
  const refusingIgnore = (host: FakeIpcHost) =>
    host.bus.handle('set_main_force_cursor_ignore', () => {
      throw 'refused'
    })

  it("a right click on the pet opens the dock menu, not the web view's own, and a left press drags the pet", async () => {
    const pet = await openPet({}, refusingIgnore)
    await pet.page.evaluate(() => {
      const seen: boolean[] = []
      ;(window as unknown as { __menus: boolean[] }).__menus = seen
      window.addEventListener('contextmenu', (event) => seen.push(event.defaultPrevented))
    })
    const at = centre(await box(pet, '.plim-wrap'))
    await pet.page.mouse.click(at.x, at.y, { button: 'right' })
    await settle(pet, 100)
    expect(await pet.page.evaluate(() => (window as unknown as { __menus: boolean[] }).__menus)).toEqual([true])
    expect(pet.host.bus.callsTo('popup_main_dock_context_menu').map((c) => c.args)).toEqual([at])

    // The pointer's moves still come from the native side; the press and release are the page's own.
    const start = await box(pet, '.pet-dock-content')
    await pet.page.mouse.move(at.x, at.y)
    await pet.page.mouse.down()
    for (let step = 1; step <= 4; step++) await native(pet, ['mouse-move', { x: at.x - step * 50, y: at.y - step * 20 }])
    await pet.page.mouse.up()
    await settle(pet, 400)
    const moved = await box(pet, '.pet-dock-content')
    expect(moved.left - start.left).toBeCloseTo(-200, 0)
    expect(moved.top - start.top).toBeCloseTo(-80, 0)
  })
})

describe('pointer diagnostics', { timeout: SLOW_MS }, () => {
  type Snapshot = Record<string, number>
  const snapshot = (pet: Pet) =>
    pet.page.evaluate(() => (window as unknown as { __noluPointerDiagnostics?: { snapshot(): Snapshot } }).__noluPointerDiagnostics?.snapshot() ?? null)

  it('an internal-testing build records region syncs, member events and drag frames, and its snapshot is on the page', async () => {
    const pet = await openPet({}, (host) => host.bus.handle('is_internal_testing_build', () => true))
    await poll(async () => (await snapshot(pet))?.rgnSyncCount ?? 0).toBeGreaterThan(0)
    // Events of a room member's pet, as the input overlay reports them.
    await native(
      pet,
      ['mouse-move', { x: 5, y: 5, memberId: 7 }],
      ['mouse-button', { button: 'right', action: 'press', memberId: 7 }],
      ['mouse-button', { button: 'right', action: 'release', memberId: 7 }],
    )
    // A drag of the own pet: each move is timed to the next frame.
    const from = centre(await box(pet, '.pet-dock-content'))
    await native(pet, ['mouse-move', from], ['mouse-button', { button: 'left', action: 'press' }])
    for (let step = 1; step <= 3; step++) await native(pet, ['mouse-move', { x: from.x - step * 40, y: from.y }])
    await native(pet, ['mouse-button', { button: 'left', action: 'release' }])
    await settle(pet, 100)
    const recorded = (await snapshot(pet))!
    expect(recorded).toMatchObject({ nativeRoutedMemberMoveCount: 1, nativeRoutedMemberButtonCount: 2, nativeRoutedDistinctMemberCount: 1 })
    expect(recorded.dragFrameSampleCount).toBeGreaterThanOrEqual(3)
    await pet.page.evaluate(() => (window as unknown as { __noluPointerDiagnostics: { reset(): void } }).__noluPointerDiagnostics.reset())
    expect(await snapshot(pet)).toMatchObject({ rgnSyncCount: 0, nativeRoutedMemberMoveCount: 0, dragFrameSampleCount: 0 })
  })

  it('a release build keeps no recorder on the page', async () => {
    const pet = await openPet()
    expect(await snapshot(pet)).toBeNull()
  })
})
