import { afterEach, describe, expect, it, vi } from 'vitest'
import { nextTick, ref } from 'vue'
import type { Bridge } from '../../shell/bridge'
import { HOVER_DWELL_MS, useHoverAutoHide } from './useHoverAutoHide'

// The pet's content at page 10,20..110,120; the page at screen 1000,500 with a
// scale factor of 2, so the pet covers screen 1020,540..1220,740.
function setUp() {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
  const dock = document.createElement('div')
  const content = document.createElement('div')
  content.className = 'pet-dock-content'
  content.getBoundingClientRect = () => ({ left: 10, top: 20, right: 110, bottom: 120 }) as DOMRect
  dock.append(content)
  const bridge = {
    getCurrentWindow: () => ({ scaleFactor: async () => 2, innerPosition: async () => ({ x: 1000, y: 500 }) }),
  } as unknown as Bridge
  const options = {
    enabled: ref(true),
    petAutoHidden: ref(false),
    petDockRef: ref<HTMLElement | null>(dock),
    petDockVisible: ref(true),
    draggingDock: ref(false),
    bridge,
  }
  const hover = useHoverAutoHide(options)
  const moveTo = async (x: number, y: number) => {
    hover.onGlobalMouseMove(x, y)
    await vi.advanceTimersByTimeAsync(0)
  }
  return { options, hover, moveTo }
}

afterEach(() => vi.useRealTimers())

describe('useHoverAutoHide', () => {
  it('hides the pet after resting on it, shows it at once when the pointer leaves', async () => {
    const { options, moveTo } = setUp()
    await moveTo(1100, 600)
    await vi.advanceTimersByTimeAsync(HOVER_DWELL_MS - 10)
    expect(options.petAutoHidden.value).toBe(false)
    await vi.advanceTimersByTimeAsync(20)
    expect(options.petAutoHidden.value).toBe(true)
    await moveTo(1300, 600)
    expect(options.petAutoHidden.value).toBe(false)
  })

  it.each([
    ['two pixels beside the pet counts as on it', 1222, 742, true],
    ['three pixels beside it does not', 1223, 600, false],
  ])('%s', async (_name, x, y, hidden) => {
    const { options, moveTo } = setUp()
    await moveTo(x, y)
    await vi.advanceTimersByTimeAsync(HOVER_DWELL_MS + 10)
    expect(options.petAutoHidden.value).toBe(hidden)
  })

  it('leaving before the dwell ends keeps the pet shown', async () => {
    const { options, moveTo } = setUp()
    await moveTo(1100, 600)
    await vi.advanceTimersByTimeAsync(HOVER_DWELL_MS / 2)
    await moveTo(900, 600)
    await vi.advanceTimersByTimeAsync(HOVER_DWELL_MS)
    expect(options.petAutoHidden.value).toBe(false)
  })

  it('hides while dragging; switching the setting off shows the pet and stops hiding it', async () => {
    const { options, moveTo } = setUp()
    options.draggingDock.value = true
    await moveTo(1500, 900)
    expect(options.petAutoHidden.value).toBe(true)
    options.draggingDock.value = false
    await nextTick()
    options.enabled.value = false
    await nextTick()
    expect(options.petAutoHidden.value).toBe(false)
    await moveTo(1100, 600)
    await vi.advanceTimersByTimeAsync(HOVER_DWELL_MS + 10)
    expect(options.petAutoHidden.value).toBe(false)
  })
})
