import { afterEach, describe, expect, it } from 'vitest'
import { createBridge } from '../../shell/bridge'
import { createFakeBus } from '../../shell/bus.fake'
import { FRAME_PAD, holdWholeMonitor, markWindowWhole, restingFrame, useWindowFrame } from './petWindowFrame'

const MONITOR = { width: 1920, height: 1080 }

describe('the resting frame', () => {
  it.each([
    // dock left, top, scale -> x, y, width, height
    ['in the middle', 800, 400, 1, { x: 710, y: 100, width: 452, height: 647 }],
    ['cut by the top left corner', 16, 16, 1, { x: 0, y: 0, width: 378, height: 363 }],
    ['cut by the bottom right corner', 1632, 717, 1, { x: 1542, y: 417, width: 378, height: 647 }],
    // At 2x the dock grows about (124, 331): its box starts 124 left and 331 above its place.
    ['at twice the size', 800, 400, 2, { x: 496, y: 0, width: 904, height: 763 }],
  ])('%s', (_name, left, top, scale, expected) => {
    expect(restingFrame(left, top, scale, MONITOR)).toEqual(expected)
  })

  it('holds the scaled dock with its padding', () => {
    const r = restingFrame(900, 800, 1.5, { width: 3840, height: 2160 })
    const boxLeft = 900 - 124 * 0.5
    const boxTop = 800 - 331 * 0.5
    expect(r.x).toBeLessThanOrEqual(boxLeft - FRAME_PAD.left * 1.5)
    expect(r.y).toBeLessThanOrEqual(boxTop - FRAME_PAD.top * 1.5)
    expect(r.x + r.width).toBeGreaterThanOrEqual(boxLeft + (272 + FRAME_PAD.right) * 1.5)
    expect(r.y + r.height).toBeGreaterThanOrEqual(boxTop + (331 + FRAME_PAD.bottom) * 1.5)
  })
})

describe('the window frame', () => {
  afterEach(() => markWindowWhole())

  function setUp(wish: { whole: boolean; dock?: { left: number; top: number } }) {
    const bus = createFakeBus()
    const calls: string[] = []
    bus.handle('set_main_window_frame', (args) => {
      const f = (args as { frame: { x: number; y: number; width: number; height: number } | null }).frame
      calls.push(f ? `frame ${f.x},${f.y} ${f.width}x${f.height}` : 'whole')
      return null
    })
    const frame = useWindowFrame({
      wantWhole: () => wish.whole,
      dock: () => wish.dock ?? { left: 800, top: 400 },
      petScale: () => 1,
      bridge: createBridge(bus.window('main')),
    })
    return { frame, calls }
  }
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0))

  it('asks for the frame around the pet once while the pet stays where it is', async () => {
    const { frame, calls } = setUp({ whole: false })
    const expected = restingFrame(800, 400, 1, { width: window.innerWidth, height: window.innerHeight })
    await frame.syncWindowFrame()
    await frame.syncWindowFrame()
    expect(calls).toEqual([`frame ${expected.x},${expected.y} ${expected.width}x${expected.height}`])
  })

  it('shows the whole monitor when asked, and frames the pet at its new place after', async () => {
    const wish = { whole: false, dock: { left: 800, top: 400 } }
    const { frame, calls } = setUp(wish)
    await frame.syncWindowFrame()
    wish.whole = true
    await frame.syncWindowFrame()
    wish.whole = false
    wish.dock = { left: 100, top: 500 }
    await frame.syncWindowFrame()
    expect(calls.slice(1, 2)).toEqual(['whole'])
    expect(calls[2]).toMatch(/^frame 10,200 /)
  })

  it('goes whole as soon as held, stays so while any hold is on, and frames the pet once all are released', async () => {
    const { frame, calls } = setUp({ whole: false })
    await frame.syncWindowFrame()
    const first = holdWholeMonitor()
    const second = holdWholeMonitor()
    await settle()
    expect(calls.slice(1)).toEqual(['whole'])
    first()
    first()
    await settle()
    await frame.syncWindowFrame()
    expect(calls.slice(1)).toEqual(['whole'])
    second()
    await settle()
    expect(calls.slice(1)).toEqual(['whole', calls[0]])
  })

  it('asks again after the window was made whole by a move of its own', async () => {
    const { frame, calls } = setUp({ whole: false })
    await frame.syncWindowFrame()
    markWindowWhole()
    await frame.syncWindowFrame()
    expect(calls).toHaveLength(2)
    expect(calls[1]).toBe(calls[0])
  })
})

describe('the page going', () => {
  it('makes the window whole again and asks nothing after', async () => {
    const bus = createFakeBus()
    const frames: unknown[] = []
    bus.handle('set_main_window_frame', (args) => {
      frames.push((args as { frame: unknown }).frame)
      return null
    })
    const frame = useWindowFrame({ wantWhole: () => false, dock: () => ({ left: 800, top: 400 }), petScale: () => 1, bridge: createBridge(bus.window('main')) })
    await frame.syncWindowFrame()
    frame.disposeWindowFrame()
    await frame.syncWindowFrame()
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(frames).toHaveLength(2)
    expect(frames[1]).toBeNull()
  })
})
