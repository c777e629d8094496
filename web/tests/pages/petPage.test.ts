import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import type { ViteDevServer } from 'vite'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { keyBurst } from './keyBurst'
import { answerPetStartup, answerPetWindowLayout } from './petPanelBus'
import { DEFAULT_SHORTCUTS } from './rootStartup'
import { startPageServer } from './serve'
import { spawnStandin, standinControl, type StandinProcess } from './standin'

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!

// The pet page in Chromium with the fake bridge (the statistics commands on
// an in-memory disk) against its own stand-in, whose state the tests change.
let browser: Browser
let standin: StandinProcess
let vite: { server: ViteDevServer; baseUrl: string }
const open: BrowserContext[] = []
/** Every pet window of a test: none may have an uncaught error. */
const pets: PetWindow[] = []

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

afterEach(async () => {
  const errors = pets.splice(0).flatMap((pet) => pet.errors)
  for (const context of open.splice(0)) await context.close()
  expect(errors).toEqual([])
  await standinControl(standin.origin, 'reset', {})
})

const START = Date.UTC(2025, 5, 1, 8)

// Records the page's timers and listeners created from the pet page's own modules, by the creating stack.
function trackPetRegistrations(): void {
  const mine = () => /\/pet\//.test(new Error().stack ?? '')
  // Each live timer by the stack that made it, for a failure to say whose it is.
  const made = () => (new Error().stack ?? '').split('\n').slice(2, 8).join(' <- ')
  const live = { intervals: new Map<unknown, string>(), timeouts: new Map<unknown, string>(), dom: 0, bus: 0, domTypes: {} as Record<string, number> }
  ;(window as unknown as { __petLive: typeof live }).__petLive = live
  const { setInterval: si, clearInterval: ci, setTimeout: st, clearTimeout: ct } = window
  window.setInterval = ((handler: TimerHandler, ms?: number, ...rest: unknown[]) => {
    const id = si(handler, ms, ...rest)
    if (mine()) live.intervals.set(id, made())
    return id
  }) as typeof window.setInterval
  window.clearInterval = ((id?: number) => {
    live.intervals.delete(id)
    ci(id)
  }) as typeof window.clearInterval
  window.setTimeout = ((handler: TimerHandler, ms?: number, ...rest: unknown[]) => {
    let id: unknown
    const run = typeof handler === 'function' ? (...args: unknown[]) => (live.timeouts.delete(id), (handler as (...a: unknown[]) => void)(...args)) : handler
    id = st(run as TimerHandler, ms, ...rest)
    if (mine()) live.timeouts.set(id, made())
    return id as number
  }) as typeof window.setTimeout
  window.clearTimeout = ((id?: number) => {
    live.timeouts.delete(id)
    ct(id)
  }) as typeof window.clearTimeout
  const add = window.addEventListener.bind(window)
  const remove = window.removeEventListener.bind(window)
  const counted = new WeakSet<object>()
  window.addEventListener = ((type: string, listener: EventListener, options?: unknown) => {
    if (mine() && listener && !counted.has(listener)) {
      counted.add(listener)
      live.dom += 1
      live.domTypes[type] = (live.domTypes[type] ?? 0) + 1
    }
    add(type, listener, options as AddEventListenerOptions)
  }) as typeof window.addEventListener
  window.removeEventListener = ((type: string, listener: EventListener, options?: unknown) => {
    if (listener && counted.has(listener)) {
      counted.delete(listener)
      live.dom -= 1
      live.domTypes[type] = (live.domTypes[type] ?? 0) - 1
    }
    remove(type, listener, options as EventListenerOptions)
  }) as typeof window.removeEventListener
  const ipc = (window as unknown as { __NOLU_IPC__: { listen: (e: string, h: unknown) => Promise<() => void> } }).__NOLU_IPC__
  const listen = ipc.listen.bind(ipc)
  ipc.listen = async (event, handler) => {
    const tracked = mine()
    const stop = await listen(event, handler)
    if (!tracked) return stop
    live.bus += 1
    let stopped = false
    return () => {
      if (!stopped) live.bus -= 1
      stopped = true
      stop()
    }
  }
}

interface PetWindow {
  context: BrowserContext
  host: FakeIpcHost
  page: Page
  disk: { keyPress: number; cumulative: unknown }
  saves: () => number[]
  lines: string[]
  toasts: () => string[]
  errors: string[]
}

async function openPet(
  options: {
    token?: { value: string; expire: number }
    settings?: Record<string, unknown>
    failing?: string[]
    internalTesting?: boolean
    /** A command whose answer waits until `hold.release` is called. */
    hold?: { command: string; released: Promise<unknown> }
    deviceScaleFactor?: number
  } = {},
): Promise<PetWindow> {
  const context = await browser.newContext({ deviceScaleFactor: options.deviceScaleFactor ?? 1 })
  open.push(context)
  const host = await createFakeIpcHost(context, vite.baseUrl)
  const disk = { keyPress: 0, cumulative: null as unknown }
  const lines: string[] = []
  const failing = new Set(options.failing ?? [])
  answerPetStartup(host.bus)
  // The pointer wiring declares the pet's regions; a refusal would count as a failure.
  host.bus.handle('set_main_hit_region', () => null)
  for (const command of failing) {
    host.bus.handle(command, () => {
      throw `${command} failed`
    })
  }
  host.bus.handle('write_app_log', (args) => void lines.push(String(args.message)))
  answerPetWindowLayout(context, host.bus)
  host.bus.handle('is_internal_testing_build', () => options.internalTesting === true)
  host.bus.handle('get_app_shortcuts', () => DEFAULT_SHORTCUTS)
  host.bus.handle('load_key_press_count', () => {
    if (failing.has('load_key_press_count')) throw '键入统计文件无效'
    return disk.keyPress
  })
  host.bus.handle('save_key_press_count', (args) => {
    if (failing.has('save_key_press_count')) throw '键入统计文件无效'
    disk.keyPress = args.count as number
    return null
  })
  host.bus.handle('load_cumulative_click_count', () => disk.cumulative ?? { count: 0, cuid: '', environment: '' })
  host.bus.handle('save_cumulative_click_count', (args) => {
    disk.cumulative = args
    return null
  })
  if (options.hold) {
    const { released } = options.hold
    host.bus.handle(options.hold.command, async () => {
      await released
      throw 'released after the page went away'
    })
  }
  await context.clock.install({ time: START })
  if (options.token) {
    await context.addCookies([
      { name: 'fendral_infoToken', value: options.token.value, url: vite.baseUrl },
      { name: 'fendral_lastLoginTime', value: String(options.token.expire), url: vite.baseUrl },
    ])
  }
  await context.addInitScript(
    ({ settings }) => {
      localStorage.setItem('about_startup_skip', '1')
      if (settings) localStorage.setItem('nolumoxle-settings', JSON.stringify(settings))
    },
    { settings: options.settings ?? null },
  )
  const page = await context.newPage()
  await host.install(page, 'main')
  await page.addInitScript(trackPetRegistrations)
  // PET_THROTTLE=N runs the page N times slower, as on a loaded machine (for timing faults).
  if (process.env.PET_THROTTLE) await (await context.newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate: Number(process.env.PET_THROTTLE) })
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  if (process.env.PET_DEBUG) page.on('console', (m) => console.log('[page]', m.type(), m.text()))
  await page.goto(new URL('#/', vite.baseUrl).href)
  // A held start never lays the pet out: the page itself is what there is.
  await page.locator(options.hold ? '[data-page="main"]' : '.pet-info__count').waitFor()
  const saves = () => host.bus.calls.filter((c) => c.command === 'save_key_press_count').map((c) => (c.args as { count: number }).count)
  const toasts = () =>
    host.bus.calls
      .filter((c) => c.command === 'plugin:event|emit' && ['plim-toast', 'plim-toast-overlay'].includes(String((c.args as { event: string }).event)))
      .map((c) => String(((c.args as { payload: { message: string } }).payload).message))
  const pet = { context, host, page, disk, saves, lines, toasts, errors }
  pets.push(pet)
  return pet
}

/** Waits up to 10 s: the page's own start-up runs on real time beside the installed clock. */
const poll = <T>(probe: () => T | Promise<T>) => expect.poll(probe, { timeout: 10_000 })

const count = (pet: PetWindow) => pet.page.locator('.pet-info__count').textContent()
/** How many events of that name the stand-in's collector accepted. */
const collected = async (name: string) =>
  ((await standinControl(standin.origin, 'collector')) as { accepted: Array<{ item: { '#event_name': string } }> }).accepted.filter(
    (a) => a.item['#event_name'] === name,
  ).length

async function settle(pet: PetWindow, ms = 50): Promise<void> {
  await pet.page.clock.runFor(ms)
  await pet.host.bus.idle()
}

async function loggedInAccount(clicks: number, extra: Record<string, number> = {}) {
  const accounts = (await standinControl(standin.origin, 'auth-accounts')) as Array<{ cuid: string; accessToken: string }>
  const bob = accounts.find((a) => a.cuid === 'cuid-bob')!
  const login = await (
    await fetch(`${standin.origin}/api/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ cuid: bob.cuid, accessToken: bob.accessToken, playerId: 0, serverId: '0' }),
    })
  ).json()
  const token = login.data.token as string
  await fetch(`${standin.origin}/api/frontend/user/me`, { headers: { Authorization: `Bearer ${token}` } })
  await standinControl(standin.origin, 'user', { cuid: 'cuid-bob', total_click_count: clicks, ...extra })
  return { value: token, expire: Math.floor((Date.now() + 6 * 86_400_000) / 1000) }
}

describe('counting', () => {
  it.each([
    ['a held key counts once, at its release', [['key-press', 'KeyA'], ['key-press', 'KeyA'], ['key-press', 'KeyA'], ['key-release', 'KeyA']], 1],
    ['repeated presses of two keys count per release', [['key-press', 'KeyA'], ['key-release', 'KeyA'], ['key-press', 'KeyB'], ['key-release', 'KeyB'], ['key-press', 'KeyA'], ['key-release', 'KeyA']], 3],
    ['a release without a press counts nothing', [['key-release', 'KeyZ']], 0],
    ['a mouse press counts, its release does not', [['mouse-button', { button: 'right', action: 'press' }], ['mouse-button', { button: 'right', action: 'release' }]], 1],
    ['claps and gamepad presses count', [['global-clap-mouse', { button: 'left', action: 'press' }], ['gamepad-button-press', { deviceId: 0, button: 4096 }]], 2],
    ['under the force-update lock nothing counts, a key held into it counts after', [['key-press', 'KeyA'], ['plim-force-update-lock', true], ['key-release', 'KeyA'], ['mouse-button', { button: 'left', action: 'press' }]], 0],
  ])('%s', async (_name, events, expected) => {
    const pet = await openPet()
    await settle(pet, 100)
    for (const [event, payload] of events as Array<[string, unknown]>) await pet.host.emitFromNative(event, payload, 'main')
    await settle(pet)
    expect(await count(pet)).toBe(String(expected))
    expect(pet.errors).toEqual([])
  })

  it('a burst of keys, each in a task of its own, draws the pet at most once a frame; the figure ends exact', async () => {
    const pet = await openPet()
    await settle(pet, 100)
    const drawn = await keyBurst(pet.page, 200, '.pet-dock')
    expect(drawn.writes).toBeLessThanOrEqual(drawn.frames + 1)
    await settle(pet, 300)
    expect(await count(pet)).toBe('200')
  })

  it('input faster than any hand types is drawn about every 120 ms, not every frame, the count moving all along; the figure ends exact', async () => {
    const pet = await openPet()
    await settle(pet, 100)
    // 250 keys, an event every 4 ms: 2 s of keys at 125 a second, three events a frame.
    const { writeTimes, frameRequests } = await keyBurst(pet.page, 250, '.pet-info__count', 4)
    const gaps = writeTimes.slice(1).map((t, i) => t - writeTimes[i]!)
    // The gap is waited out without asking for the frames in it: each is one the engine makes.
    expect(frameRequests).toBeLessThanOrEqual(2 * writeTimes.length + 2)
    // 120 ms between two draws begun once the burst is seen; what each draw takes itself may shift when it is seen by a few.
    // A busy machine may stall the keys for a moment: the pace then falls back to a typist's for a draw.
    expect(median(gaps)).toBeGreaterThanOrEqual(110)
    expect(gaps.filter((gap) => gap >= 95).length).toBeGreaterThanOrEqual(Math.ceil(0.75 * gaps.length))
    expect(writeTimes.length).toBeGreaterThanOrEqual(10)
    await settle(pet, 300)
    expect(await count(pet)).toBe('250')
  }, 90_000)

  it('a typist at 10 keys a second has every press and release of the paw drawn', async () => {
    const pet = await openPet()
    await settle(pet, 100)
    // An event every 50 ms: each press and each release changes the paw's class once.
    const { writes } = await keyBurst(pet.page, 30, '.plim-mainbox', 50)
    expect(writes).toBeGreaterThanOrEqual(2 * 30 - 2)
    await settle(pet, 300)
    expect(await count(pet)).toBe('30')
  }, 90_000)

  it('a held key shows the paw at once and runs no animation: a tap costs the frames that change', async () => {
    const pet = await openPet()
    await settle(pet, 100)
    const running = () => pet.page.evaluate(() => document.getAnimations().filter((a) => a.playState === 'running').length)
    await pet.host.emitFromNative('key-press', 'KeyA', 'main')
    await settle(pet, 20)
    expect(await pet.page.locator('.plim-stack__base').count()).toBe(1)
    expect(await pet.page.locator('.plim-mainbox--tap').count()).toBe(1)
    expect(await running()).toBe(0)
    await pet.host.emitFromNative('key-release', 'KeyA', 'main')
    // A release soon after the press is drawn once 28 ms have passed since the press was.
    await settle(pet, 40)
    expect(await pet.page.locator('.plim-mainbox--tap').count()).toBe(0)
    expect(await running()).toBe(0)
  })

  it('saves every 5 s in the call log, and nothing while the count is 0', async () => {
    const pet = await openPet()
    await settle(pet, 5000)
    expect(pet.saves()).toEqual([])
    for (const key of ['KeyA', 'KeyB', 'KeyC']) {
      await pet.host.emitFromNative('key-press', key, 'main')
      await pet.host.emitFromNative('key-release', key, 'main')
    }
    await settle(pet, 5000)
    await poll(() => pet.saves()).toEqual([3])
    expect(pet.disk.keyPress).toBe(3)
  })

  it('hydrates from disk and adds on; a failing disk is logged and loses no click', async () => {
    const pet = await openPet({ failing: ['save_key_press_count'] })
    await pet.host.emitFromNative('key-press', 'KeyA', 'main')
    await pet.host.emitFromNative('key-release', 'KeyA', 'main')
    await settle(pet, 5000)
    expect(await count(pet)).toBe('1')
    await poll(() => pet.lines.some((l) => l.startsWith('[STORAGE] event=save_failed'))).toBe(true)
    expect(pet.lines.filter((l) => l.startsWith('[STORAGE] event=save_failed store="key_press"'))).toHaveLength(1)
    expect(pet.errors).toEqual([])

    const again = await openPet()
    again.disk.keyPress = 41
    await again.page.reload()
    await again.page.locator('.pet-info__count').waitFor()
    await again.host.emitFromNative('key-press', 'KeyA', 'main')
    await again.host.emitFromNative('key-release', 'KeyA', 'main')
    await settle(again, 100)
    await poll(() => count(again)).toBe('42')
  })
})

describe('start-up', () => {
  it('a failing autostart command is caught, logged and counted; the page starts', async () => {
    const pet = await openPet({ failing: ['set_elevated_autostart'] })
    await settle(pet, 200)
    expect(await count(pet)).toBe('0')
    expect(pet.host.bus.calls.filter((c) => c.command === 'set_elevated_autostart').map((c) => c.outcome)).toEqual(['rejected'])
  })
})

describe('chests', () => {
  it('logged out, both chests show and a click opens the login flow', async () => {
    const pet = await openPet()
    await settle(pet, 500)
    await poll(() => pet.page.locator('.reward-btn').count()).toBe(2)
    await pet.page.locator('.reward-anchor--left .reward-btn').click()
    await settle(pet)
    expect(pet.host.bus.calls.some((c) => c.command === 'open_login_window')).toBe(true)
  })

  it('logged in with 1500 clicks one chest shows, the left one', async () => {
    const pet = await openPet({ token: await loggedInAccount(1500) })
    await poll(() => pet.page.locator('.pet-info__count').textContent()).toBe('1500')
    await settle(pet, 200)
    await poll(() => pet.page.locator('.reward-anchor').count()).toBe(1)
    expect(await pet.page.locator('.reward-anchor--left .reward-btn').count()).toBe(1)
    expect(pet.errors).toEqual([])
  })

  it('an opening shows the reward picture, lowers the count by 1000, shows 30:00, saves 0 forced and reports a first owned item', async () => {
    const pet = await openPet({ token: await loggedInAccount(3000), settings: { alwaysShowChest: true } })
    await poll(() => count(pet)).toBe('3000')
    await settle(pet, 200)
    await pet.page.locator('.reward-anchor--left .reward-btn:not([disabled])').click()
    await settle(pet, 600)
    await poll(() => pet.page.locator('.chest-reward-popup img.cdm-prize').getAttribute('src')).toContain('character_atlas/role_1503_1001.png')
    // The popup is part of what the pet draws: a hit-region sync covers it.
    const popup = (await pet.page.locator('.chest-reward-popup').boundingBox())!
    const covers = (r: { left: number; top: number; width: number; height: number }) =>
      r.left <= popup.x && r.top <= popup.y && r.left + r.width >= popup.x + popup.width && r.top + r.height >= popup.y + popup.height
    const sent = () => pet.host.bus.callsTo('set_main_hit_region').map((c) => (c.args as any).payload)
    await poll(() => sent().some((p) => p.regions.some(covers))).toBe(true)
    expect(await count(pet)).toBe('2000')
    await poll(() => pet.page.locator('.reward-anchor--left .reward-countdown-bubble').textContent()).toBe('30:00')
    await poll(() => pet.saves()).toContain(0)
    const bag = (await (await fetch(`${standin.origin}/__standin/requests`)).json()) as Array<{ path: string; body: unknown }>
    expect(bag.filter((r) => r.path === '/api/frontend/chests/open').map((r) => r.body)).toEqual([{ place: 'left', click_num: 3000 }])
    await settle(pet, 3100)
    expect(await pet.page.locator('.chest-reward-popup').count()).toBe(0)
    // The first owned item is reported once; the same item from the next chest is not.
    await poll(async () => (await settle(pet, 500), collected('new_sku_inventory'))).toBe(1)
    const [owned] = (await (await fetch(`${standin.origin}/__standin/bag?cuid=cuid-bob`)).json()) as Array<Record<string, unknown>>
    await standinControl(standin.origin, 'chest-reward', { asset_id: owned!.asset_id, asset_name: owned!.asset_name, asset_type: owned!.asset_type, rarity_type: owned!.rarity })
    await pet.page.locator('.reward-anchor--right .reward-btn:not([disabled])').click()
    await poll(async () => (await settle(pet, 500), collected('reward_claim_succ'))).toBe(2)
    await poll(async () => (await settle(pet, 500), pet.page.locator('.chest-reward-popup').count())).toBe(0)
    expect(await collected('new_sku_inventory')).toBe(1)
    expect(pet.errors).toEqual([])
  })

  it('a chest that stops being clickable outside game mode leaves the pointer handling alone; game mode does not', async () => {
    const pet = await openPet({ token: await loggedInAccount(3000), settings: { alwaysShowChest: true } })
    await poll(() => count(pet)).toBe('3000')
    await settle(pet, 200)
    pet.host.bus.clearCalls()
    await pet.page.locator('.reward-anchor--left .reward-btn:not([disabled])').click()
    await poll(() => pet.page.locator('.reward-anchor--left .reward-countdown-bubble').count()).toBe(1)
    // The opening ends (its reward shown, the bag reloaded): the other chest is offered.
    await poll(() => pet.page.locator('.reward-anchor--right .reward-btn:not([disabled])').count()).toBe(1)
    await settle(pet, 200)
    expect(pet.host.bus.callsTo('set_overlay_cursor')).toEqual([])
    expect(pet.host.bus.callsTo('sync_main_window_to_current_monitor')).toEqual([])
    // Game mode does change the input mode: the pet window takes only the chest's clicks.
    await pet.host.emitFromNative('app-shortcut', 'gameMode', 'main')
    await poll(() => pet.host.bus.callsTo('sync_main_window_to_current_monitor').length).toBe(1)
    expect(pet.host.bus.callsTo('set_overlay_cursor').map((c) => c.args)).toEqual([{ kind: 'default' }])
  })

  it.each([
    ['70005', { fault: { code: 70005 } }, 'No remaining clicks available.', '3000', false],
    ['70006', { fault: { code: 70006 } }, '[70006', '3000', false],
    ['click_consume 0', { reward: { click_consume: 0 } }, 'click_consume error', '3000', true],
    ['a blank name', { reward: { asset_name: '  ' } }, 'Claimed successfully, but reward information is missing', '2000', true],
  ])('%s ends as the table says', async (_name, setup, toast, after, cooling) => {
    const pet = await openPet({ token: await loggedInAccount(3000), settings: { alwaysShowChest: true } })
    await poll(() => count(pet)).toBe('3000')
    await settle(pet, 200)
    if ('fault' in setup) await standinControl(standin.origin, 'faults', { path: '/api/frontend/chests/open', times: 1, ...setup.fault })
    else await standinControl(standin.origin, 'chest-reward', setup.reward)
    await pet.page.locator('.reward-anchor--left .reward-btn:not([disabled])').click()
    await settle(pet, 700)
    await poll(() => pet.toasts().join('|')).toContain(toast)
    await poll(() => count(pet)).toBe(after)
    expect(await pet.page.locator('.chest-reward-popup').count()).toBe(0)
    expect(await pet.page.locator('.reward-anchor--left .reward-countdown-bubble').count()).toBe(cooling ? 1 : 0)
    expect(pet.errors).toEqual([])
  })
})

describe('appearance catalogue', () => {
  it('draws the built-in guest first, then the asset host; a reload reads the catalogue from IndexedDB', async () => {
    const pet = await openPet()
    const body = pet.page.locator('.plim-stack__base')
    await poll(() => body.getAttribute('data-src')).toContain(`${standin.origin}/character/role_1501_1001_body_1.png`)
    expect(((await standinControl(standin.origin, 'appearance')) as { downloads: number }).downloads).toBe(1)
    await pet.page.reload()
    await poll(() => pet.page.locator('.plim-stack__base').getAttribute('data-src')).toContain(standin.origin)
    await settle(pet, 200)
    expect(((await standinControl(standin.origin, 'appearance')) as { downloads: number }).downloads).toBe(1)
    expect(pet.errors).toEqual([])
  })

  // A frame larger than its layer, or off the pixel grid (at 150 % the scale about the
  // pet's anchor puts it half a pixel off), is resampled by the compositor in every frame.
  it.each([
    [1, 100, 200, 150, 300],
    [2, 150, 600, 100, 400],
  ])(
    'at pixel ratio %d and scale %d every frame of the pet is %d device pixels, as it covers, on whole pixels, and drawn; at scale %d %d',
    async (ratio, scale, pixels, newScale, newPixels) => {
      const pet = await openPet({ deviceScaleFactor: ratio, settings: { petScale: scale } })
      const sizes = () =>
        pet.page.locator('.plim').evaluateAll((frames) =>
          frames.map((frame) => {
            const box = frame.getBoundingClientRect()
            const side = Math.round(box.width * devicePixelRatio)
            const offGrid = [box.left, box.top].map((at) => at * devicePixelRatio).some((at) => Math.abs(at - Math.round(at)) > 0.01)
            const drawn = frame instanceof HTMLImageElement ? frame.naturalWidth : (frame as HTMLCanvasElement).width
            return frame.classList.contains('plim--idle-frame') ? drawn : `${drawn} of ${side}${offGrid ? ` at ${box.left},${box.top}` : ''}`
          }),
        )
      const shown = `${pixels} of ${pixels}`
      await poll(sizes).toEqual([shown, pixels, pixels, shown, pixels, shown])

      await pet.host.emitFromNative('tray-set-pet-scale', newScale)
      const moved = `${newPixels} of ${newPixels}`
      await poll(sizes).toEqual([moved, newPixels, newPixels, moved, newPixels, moved])
      // Drawn: the figure's box looks otherwise once its frames are hidden (the page's clock is held, so the
      // screen is read through the debugging protocol, which waits for no animation frame; it is read last,
      // for a clipped capture leaves the page's pixel ratio at the clip's scale).
      const stack = pet.page.locator('.plim-stack')
      const box = (await stack.boundingBox())!
      const cdp = await pet.context.newCDPSession(pet.page)
      const shot = async () => (await cdp.send('Page.captureScreenshot', { clip: { ...box, scale: 1 } })).data
      const drawn = await shot()
      await pet.page.locator('.plim').evaluateAll((frames) => frames.forEach((frame) => ((frame as HTMLElement).style.visibility = 'hidden')))
      expect(await shot()).not.toBe(drawn)
      expect(pet.errors).toEqual([])
    },
  )

  it.each([['bad-shape'], ['no-url'], ['http-500']])('a catalogue answering %s keeps the built-in pet and is logged', async (mode) => {
    await standinControl(standin.origin, 'appearance', { mode })
    const pet = await openPet()
    await poll(() => pet.lines.some((l) => l.startsWith('[ASSET] event=catalog_load_failed'))).toBe(true)
    expect(await pet.page.locator('.plim-stack__base').getAttribute('data-src')).not.toContain(standin.origin)
    expect(pet.errors).toEqual([])
  })
})

/** What the pet page still has registered: each timer by the stack that made it. */
const leftAfterUnmount = (pet: PetWindow) =>
  pet.page.evaluate(() => {
    const live = (window as unknown as { __petLive: { intervals: Map<unknown, string>; timeouts: Map<unknown, string>; dom: number; bus: number } }).__petLive
    return { intervals: [...live.intervals.values()], timeouts: [...live.timeouts.values()], dom: live.dom, bus: live.bus }
  })

/**
 * Runs the clock until the pet page's work in flight at its unmount (a boot record, a layout step
 * waiting for the bus) has run out, then says what is still registered. Work that started before
 * the unmount may finish on a slow machine after any fixed stretch of the clock; what stays
 * registered round after round (an interval, a timer that sets itself again) is what leaks.
 */
async function quietAfterUnmount(pet: PetWindow) {
  await settle(pet, 5000)
  let left = await leftAfterUnmount(pet)
  for (const end = Date.now() + 12_000; (left.intervals.length > 0 || left.timeouts.length > 0) && Date.now() < end; ) {
    await new Promise((resolve) => setTimeout(resolve, 200))
    await settle(pet, 1000)
    left = await leftAfterUnmount(pet)
  }
  return left
}

describe('unmount', { timeout: 60_000 }, () => {
  it.each([false, true])('leaves no timer or listener of the pet page (internal testing build: %s)', async (internalTesting) => {
    const pet = await openPet({ token: await loggedInAccount(1500), internalTesting })
    await poll(() => count(pet)).toBe('1500')
    await settle(pet, 6000)
    const before = await pet.page.evaluate(() => {
      const live = (window as unknown as { __petLive: { intervals: Map<unknown, string>; dom: number; bus: number; domTypes: Record<string, number> } }).__petLive
      return { intervals: live.intervals.size, dom: live.dom, bus: live.bus, errorListeners: live.domTypes.error ?? 0 }
    })
    expect(before.intervals).toBeGreaterThanOrEqual(3)
    expect(before.bus).toBeGreaterThan(5)
    // Only an internal-testing build records pointer diagnostics (it counts page errors).
    expect(before.errorListeners).toBe(internalTesting ? 1 : 0)
    // The boot block was written once, with the login the token cookie restored.
    await poll(() => pet.lines.filter((line) => line.startsWith('[AUTH] event=boot'))).toEqual([
      expect.stringMatching(/^\[AUTH\] event=boot logged_in=true nickname="[^"]+" cuid="cuid-bob"$/),
    ])
    await pet.page.evaluate(() => (location.hash = '#/about'))
    await pet.page.locator('.pet-info').waitFor({ state: 'detached' })
    expect(await quietAfterUnmount(pet)).toEqual({ intervals: [], timeouts: [], dom: 0, bus: 0 })
    expect(pet.errors).toEqual([])
  })

  it('an unmount while the page is still mounting leaves no timer or listener either', async () => {
    let release = () => {}
    const released = new Promise<void>((resolve) => (release = resolve))
    // The window layout waits for the shell command: the page goes away meanwhile.
    const pet = await openPet({ hold: { command: 'set_main_window_fullscreen_shell', released } })
    await poll(() => pet.host.bus.callsTo('set_main_window_fullscreen_shell').length).toBe(1)
    await pet.page.evaluate(() => (location.hash = '#/about'))
    await pet.page.locator('.pet-info').waitFor({ state: 'detached' })
    const gone = pet.host.bus.calls.length
    release()
    const quiet = await quietAfterUnmount(pet)
    expect(quiet).toEqual({ intervals: [], timeouts: [], dom: 0, bus: 0 })
    expect(pet.saves()).toEqual([])
    // The page gone lays no window out (the boot record begun before may still read its facts).
    const layout = /fullscreen_shell|window_position|hit_region|to_current_monitor|set_position|set_size/
    expect(pet.host.bus.calls.slice(gone).map((c) => c.command).filter((command) => layout.test(command))).toEqual([])
    // The layout cut short by the page going is no failure of the start.
    expect(pet.lines.filter((line) => /boot_failed/.test(line))).toEqual([])
  })
})
