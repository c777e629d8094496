import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'

// The pet page's hit regions and native pointer routing in Chromium, on a
// fixture of the pet's elements and the fake bus: what is sent to the native
// side, and what the overlay's reports do to the page.
const BLANK_PAGE = 'tests/pages/blank.html'

// A dock with the pet's content and one chest, and a room member's pet.
const FIXTURE = `
  <div class="pet-dock" style="position:absolute;left:100px;top:100px;width:220px;height:220px">
    <div class="pet-dock-content" style="position:absolute;left:20px;top:30px;width:100px;height:120px">
      <div class="plim-wrap" style="width:100px;height:120px"></div>
    </div>
    <div class="reward-anchor" style="position:absolute;left:150px;top:10px;width:40px;height:40px">
      <button class="reward-btn" style="display:block;width:40px;height:40px;padding:0;border:0"></button>
    </div>
  </div>
  <div data-room-plim-id="7" data-room-plim-positioned="true"
       style="position:absolute;left:500px;top:100px;width:80px;height:80px"></div>`

type Scope = typeof globalThis & Record<string, any>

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

async function openPet(): Promise<{ host: FakeIpcHost; page: Page; errors: string[] }> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 700 } })
  contexts.push(context)
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  host.bus.handle('write_app_log', () => null)
  host.bus.handle('set_main_hit_region', () => null)
  host.bus.handle('set_native_input_cursor', () => null)
  host.bus.handle('set_main_swallow_mouse', () => null)
  host.bus.handle('plugin:window|scale_factor', () => 2)
  host.bus.handle('plugin:window|inner_position', () => ({ x: 1000, y: 500 }))
  const page = await host.openWindow('main', BLANK_PAGE)
  const errors: string[] = []
  page.on('pageerror', (e) => errors.push(e.message))
  await page.evaluate((html) => {
    document.body.style.margin = '0'
    document.body.insertAdjacentHTML('beforeend', html)
  }, FIXTURE)
  await page.addScriptTag({
    type: 'module',
    content: `import * as hit from '/pet/placement/hitRegion/index.ts'
      import * as routing from '/pet/placement/pointerRouting/index.ts'
      window.modules = { hit, routing }`,
  })
  await page.waitForFunction(() => 'modules' in window)
  return { host, page, errors }
}

const hitCalls = (host: FakeIpcHost) => host.bus.callsTo('set_main_hit_region').map((c) => (c.args as any).payload)

/** Creates the hit-region helper in the page as `window.hit`, with `window.flags` as its switches. */
async function createHitRegion(page: Page): Promise<void> {
  await page.evaluate(() => {
    const scope = window as Scope
    scope.flags = { passthrough: false, chestOnly: false, reveal: null, rooms: true }
    const f = scope.flags
    scope.hit = scope.modules.hit.useMainHitRegion({
      appWindow: () => ({}),
      petDockRef: { value: document.querySelector('.pet-dock') },
      panelWindowVisible: () => false,
      windowPassthrough: () => f.passthrough,
      chestOnlyInput: () => f.chestOnly,
      petDockVisible: () => true,
      getRoomPlimElements: () => (f.rooms ? [...document.querySelectorAll('[data-room-plim-id]')] : []),
      getTaskbarRevealEdge: () => f.reveal,
    })
  })
}

describe('pet hit regions', () => {
  it('sends the padded visual regions and the input regions with the member id, the input once while unchanged, nothing when all is unchanged', async () => {
    const { host, page, errors } = await openPet()
    await createHitRegion(page)
    await page.evaluate(() => (window as Scope).hit.syncMainHitRegion())
    await page.evaluate(() => (window as Scope).hit.syncMainHitRegion())
    expect(hitCalls(host)).toHaveLength(1)
    // A toast takes no input: only the visual regions change.
    await page.evaluate(() => {
      document.body.insertAdjacentHTML('beforeend', '<div class="pet-anchored-toast" style="position:absolute;left:700px;top:20px;width:40px;height:20px"></div>')
      return (window as Scope).hit.syncMainHitRegion()
    })

    const [first, second] = hitCalls(host)
    expect(first.regions).toEqual([
      { left: 114, top: 126, width: 112, height: 132 },
      { left: 244, top: 106, width: 52, height: 52 },
      { left: 494, top: 96, width: 92, height: 92 },
    ])
    expect(first.inputRegions).toEqual([
      { left: 120, top: 130, width: 100, height: 120 },
      { left: 250, top: 110, width: 40, height: 40 },
      { left: 500, top: 100, width: 80, height: 80, memberId: 7 },
    ])
    expect(first).toMatchObject({ updateNativeInput: true, windowPassthrough: false, nativeInput: true })
    expect(second).toMatchObject({ inputRegions: [], updateNativeInput: false })
    expect(second.regions).toEqual([{ left: 700, top: 20, width: 40, height: 20 }, ...first.regions])
    expect(errors).toEqual([])
  })

  it('scales the padding with --pet-scale and cuts the strip of an auto-hiding taskbar', async () => {
    const { host, page } = await openPet()
    await createHitRegion(page)
    await page.evaluate(() => {
      const scope = window as Scope
      document.documentElement.style.setProperty('--pet-scale', '2')
      scope.flags.rooms = false
      const dock = document.querySelector('.pet-dock') as HTMLElement
      dock.style.left = '-20px'
      scope.flags.reveal = 'left'
      return scope.hit.syncMainHitRegion()
    })
    const [sent] = hitCalls(host)
    // The content starts at page x 0: padded by 12 it would span -12..112; the first 4 pixels stay free.
    expect(sent.regions[0]).toEqual({ left: 4, top: 122, width: 108, height: 144 })
    expect(sent.inputRegions[0]).toEqual({ left: 4, top: 130, width: 96, height: 120 })
  })

  it('passthrough sends no input regions, chest-only input only the chest buttons', async () => {
    const { host, page } = await openPet()
    await createHitRegion(page)
    await page.evaluate(async () => {
      const scope = window as Scope
      scope.flags.passthrough = true
      await scope.hit.syncMainHitRegion()
      scope.flags.passthrough = false
      scope.flags.chestOnly = true
      await scope.hit.syncMainHitRegion()
    })
    const [passthrough, chestOnly] = hitCalls(host)
    expect(passthrough).toMatchObject({ inputRegions: [], updateNativeInput: true, windowPassthrough: true })
    expect(chestOnly.inputRegions).toEqual([{ left: 250, top: 110, width: 40, height: 40 }])
  })

  it('sends at most 512 visual regions', async () => {
    const { host, page } = await openPet()
    await page.evaluate(() => {
      for (let i = 0; i < 600; i++) {
        document.body.insertAdjacentHTML(
          'beforeend',
          `<div data-room-plim-id="${i + 10}" style="position:absolute;left:${i}px;top:400px;width:2px;height:2px"></div>`,
        )
      }
    })
    await createHitRegion(page)
    await page.evaluate(() => (window as Scope).hit.syncMainHitRegion())
    const [sent] = hitCalls(host)
    expect(sent.regions).toHaveLength(512)
    expect(sent.inputRegions.length).toBeGreaterThan(512)
  })

  it('runs one sync at a time and folds the calls made meanwhile into one more', async () => {
    const { host, page } = await openPet()
    let release!: () => void
    const gate = new Promise<void>((resolve) => (release = resolve))
    let calls = 0
    host.bus.handle('set_main_hit_region', async () => {
      calls += 1
      if (calls === 1) await gate
      return null
    })
    await createHitRegion(page)
    await page.evaluate(() => {
      const scope = window as Scope
      scope.done = 0
      for (let i = 0; i < 5; i++) void scope.hit.syncMainHitRegion().then(() => (scope.done += 1))
      // Something to send again once the first call is answered.
      document.documentElement.style.setProperty('--pet-scale', '2')
    })
    await page.waitForTimeout(200)
    expect(calls).toBe(1)
    release()
    await expect.poll(() => page.evaluate(() => (window as Scope).done)).toBe(5)
    expect(calls).toBe(2)
  })

  it('a failing send is logged once a minute', async () => {
    const { host, page } = await openPet()
    host.bus.handle('set_main_hit_region', () => {
      throw new Error('no window')
    })
    await createHitRegion(page)
    await page.evaluate(async () => {
      const scope = window as Scope
      for (let i = 0; i < 3; i++) await scope.hit.syncMainHitRegion()
    })
    await page.waitForTimeout(100)
    const failures = host.bus
      .callsTo('write_app_log')
      .filter((c) => String(c.args.message).includes('hit_region_sync'))
    expect(failures).toHaveLength(1)
  })
})

/** Creates the routing helper as `window.routing`; what it calls lands in `window.seen`. */
async function createRouting(page: Page): Promise<void> {
  await page.evaluate(() => {
    const scope = window as Scope
    scope.seen = []
    scope.flags = { passthrough: false, chestOnly: false, locked: false }
    const f = scope.flags
    const note = (...entry: unknown[]) => scope.seen.push(entry)
    document.querySelector('.reward-btn')!.addEventListener('click', () => note('chest'))
    scope.routing = scope.modules.routing.useNativePointerRouting({
      petDockRef: { value: document.querySelector('.pet-dock') },
      petDockVisible: () => true,
      windowPassthrough: () => f.passthrough,
      chestOnlyInput: () => f.chestOnly,
      isForceUpdateLocked: () => f.locked,
      dock: {
        draggingDock: { value: false },
        beginDockPointerAt: (x: number, y: number) => note('begin', x, y),
        moveDockPointerAt: (x: number, y: number) => note('move', x, y),
        finishDockPointerGesture: () => note('finish'),
        cancelDockPointerGesture: () => note('cancel'),
      },
      room: {
        isDesktopPet: (id: number) => id === 7,
        beginRoomPetDrag: (id: number, _e: Element, x: number, y: number) => note('member', id, x, y),
        moveRoomPetDrag: () => {},
        endRoomPetDrag: () => {},
        isDraggingRoomPet: () => false,
        updateRoomPetHover: () => {},
      },
    })
  })
}

// Screen pixels of a page point: the window's page starts at 1000, 500 with a scale factor of 2.
const screen = (x: number, y: number) => ({ x: 1000 + 2 * x, y: 500 + 2 * y })

const seen = (page: Page) => page.evaluate(() => (window as Scope).seen)
const sent = (host: FakeIpcHost, command: string) => host.bus.callsTo(command).map((c) => c.args)

describe('native pointer routing', () => {
  it('shows the grab over the pet, the hand over a button, the arrow elsewhere, each change once', async () => {
    const { host, page, errors } = await openPet()
    await createRouting(page)
    for (const [x, y] of [[150, 150], [160, 160], [270, 130], [700, 600], [Number.NaN, 3]]) {
      await page.evaluate((p) => (window as Scope).routing.onNativeMouseMove(p), screen(x!, y!))
    }
    await page.evaluate(() => (window as Scope).routing.onNativeMouseMove({ x: 'a', y: 1 }))
    expect(sent(host, 'set_native_input_cursor')).toEqual([{ kind: 'grab' }, { kind: 'pointer' }, { kind: 'default' }])
    expect(errors).toEqual([])
  })

  it('a press on the pet starts the drag with the swallow on; its release ends both', async () => {
    const { host, page } = await openPet()
    await createRouting(page)
    await page.evaluate((p) => (window as Scope).routing.onNativeMouseMove(p), screen(150, 150))
    await page.evaluate(() => (window as Scope).routing.onNativePress({ button: 'left', action: 'press' }))
    await page.evaluate(() => (window as Scope).routing.onNativeLeftRelease({ button: 'left', action: 'release' }))
    expect(await seen(page)).toEqual([['begin', 150, 150], ['finish']])
    expect(sent(host, 'set_main_swallow_mouse')).toEqual([{ enabled: true }, { enabled: false }])
    expect(await page.evaluate(() => (window as Scope).routing.pointerOverPet.value)).toBe(true)
  })

  it('routes presses by target: chest button, room member by id, nothing on empty page', async () => {
    const { page } = await openPet()
    await createRouting(page)
    const press = async (x: number, y: number, memberId?: number) => {
      await page.evaluate((p) => (window as Scope).routing.onNativeMouseMove(p), screen(x, y))
      await page.evaluate((id) => (window as Scope).routing.onNativePress({ button: 'left', action: 'press', memberId: id }), memberId)
    }
    await press(270, 130)
    await press(540, 140, 7)
    await press(540, 140, 8)
    await press(800, 600)
    expect(await seen(page)).toEqual([['chest'], ['member', 7, 540, 140], ['member', 7, 540, 140]])
  })

  it('chest-only input clicks only an enabled chest; passthrough and the update lock route nothing', async () => {
    const { page } = await openPet()
    await createRouting(page)
    const pressAt = (x: number, y: number) =>
      page.evaluate(async (p) => {
        const { routing } = window as Scope
        await routing.onNativeMouseMove(p)
        await routing.onNativePress({ button: 'left', action: 'press' })
      }, screen(x, y))
    await page.evaluate(() => ((window as Scope).flags.chestOnly = true))
    await pressAt(150, 150)
    await pressAt(270, 130)
    await page.evaluate(() => ((document.querySelector('.reward-btn') as HTMLButtonElement).disabled = true))
    await pressAt(270, 130)
    await page.evaluate(() => {
      const scope = window as Scope
      ;(document.querySelector('.reward-btn') as HTMLButtonElement).disabled = false
      scope.flags.chestOnly = false
      scope.flags.passthrough = true
    })
    await pressAt(150, 150)
    await page.evaluate(() => {
      const scope = window as Scope
      scope.flags.passthrough = false
      scope.flags.locked = true
    })
    await pressAt(150, 150)
    expect(await seen(page)).toEqual([['chest']])
  })
})
