import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { effectScope } from 'vue'
import { useGlobalStore, type GlobalStore } from '../../models/counting/globalStore'
import { useClickCounting, type PawSide } from './useClickCounting'

let store: GlobalStore
let locked: boolean
let devtools: boolean
let taps: PawSide[]
let reloads: number

function counting() {
  return useClickCounting({
    store,
    locked: () => locked,
    devtoolsHotkeys: () => devtools,
    f5BoundAsShortcut: () => false,
    syncAction: (side) => taps.push(side),
    saveAndReload: () => void (reloads += 1),
    now: () => performance.now(),
  })
}

beforeEach(() => {
  vi.useFakeTimers()
  setActivePinia(createPinia())
  store = useGlobalStore()
  locked = false
  devtools = false
  taps = []
  reloads = 0
})

type Step = (c: ReturnType<typeof counting>) => void
const press = (button: string): Step => (c) => void c.countMouseButton({ button, action: 'press' })
const release = (button: string): Step => (c) => void c.countMouseButton({ button, action: 'release' })
const menu = (open: boolean): Step => (c) => c.setDockMenuOpen(open)
const wait = (ms: number): Step => () => void vi.advanceTimersByTime(ms)

describe('the dock menu', () => {
  it.each<[string, Step[], number]>([
    ['the right press that opens the menu counts; the left press that closes it does not', [press('right'), menu(true), press('left'), menu(false)], 1],
    ['a gamepad press while the menu is open does not count', [menu(true), (c) => c.countGamepadPress(), menu(false)], 0],
    ['a clap counts whatever the menu', [menu(true), (c) => c.countGlobalClap()], 1],
    ['the swallowed left press keeps a later left press uncounted for 400 ms', [menu(true), press('left'), menu(false), wait(399), press('left')], 0],
    ['after 400 ms a left press counts again', [menu(true), press('left'), menu(false), wait(400), press('left')], 1],
    ['a left release ends the swallowing at once', [menu(true), press('left'), menu(false), release('left'), press('left')], 1],
  ])('%s', (_name, steps, expected) => {
    const c = counting()
    for (const step of steps) step(c)
    expect(store.localClickCount).toBe(expected)
  })
})

describe('the tap reaction', () => {
  it('alternates paws and returns to idle after 220 ms', () => {
    const c = counting()
    c.countKeyPress('KeyA')
    expect(c.bodyFrame.value).toBe(2)
    c.countKeyRelease('KeyA')
    c.countGlobalClap()
    expect(c.bodyFrame.value).toBe(3)
    vi.advanceTimersByTime(220)
    expect(c.bodyFrame.value).toBe(1)
    expect(taps).toEqual(['left', 'right'])
  })

  it('keeps the paw through a burst of taps until 220 ms after the last', () => {
    const c = counting()
    for (let tap = 0; tap < 10; tap += 1) {
      c.countGlobalClap()
      vi.advanceTimersByTime(50)
    }
    vi.advanceTimersByTime(169)
    expect(c.bodyFrame.value).not.toBe(1)
    vi.advanceTimersByTime(1)
    expect(c.bodyFrame.value).toBe(1)
    expect(vi.getTimerCount()).toBe(0)
  })

  it('blinks every 5 s for 250 ms and stops blinking when disposed', () => {
    const c = counting()
    c.startBlink()
    vi.advanceTimersByTime(5000)
    expect(c.headFrame.value).toBe(2)
    vi.advanceTimersByTime(250)
    expect(c.headFrame.value).toBe(1)
    c.dispose()
    vi.advanceTimersByTime(10_000)
    expect(c.headFrame.value).toBe(1)
    expect(vi.getTimerCount()).toBe(0)
  })

  it('stops blinking when the scope it was built in ends', () => {
    const scope = effectScope()
    const c = scope.run(counting)!
    c.startBlink()
    vi.advanceTimersByTime(5000)
    expect(c.headFrame.value).toBe(2)
    scope.stop()
    expect(c.headFrame.value).toBe(1)
    expect(vi.getTimerCount()).toBe(0)
  })

  it('a development F5 counts at the press once per 800 ms, saves and reloads', () => {
    devtools = true
    const c = counting()
    c.countKeyPress('F5')
    c.countKeyRelease('F5')
    c.countKeyPress('F5')
    c.countKeyRelease('F5')
    expect([store.localClickCount, reloads]).toEqual([2, 1])
  })
})
