import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import { SPRITE_RESIZE_SETTLE_MS, useSpritePixels } from './useSpritePixels'

/** A window whose pixel ratio the test moves; its media queries fire as a browser's do. */
function fakeWindow(ratio: number) {
  const queries: Array<{ media: string; listeners: Set<() => void> }> = []
  const view = {
    devicePixelRatio: ratio,
    matchMedia: (media: string) => {
      const query = { media, listeners: new Set<() => void>() }
      queries.push(query)
      return {
        addEventListener: (_: string, listener: () => void) => query.listeners.add(listener),
        removeEventListener: (_: string, listener: () => void) => query.listeners.delete(listener),
      } as unknown as MediaQueryList
    },
  }
  const moveTo = (next: number) => {
    const matching = queries.filter((q) => q.media === `(resolution: ${view.devicePixelRatio}dppx)`)
    view.devicePixelRatio = next
    for (const query of matching) for (const listener of [...query.listeners]) listener()
  }
  const listening = () => queries.reduce((n, q) => n + q.listeners.size, 0)
  return { view, moveTo, listening }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('useSpritePixels', () => {
  it('follows the pet scale once it rests, and the pixel ratio at once', async () => {
    const screen = fakeWindow(1)
    const scale = ref(100)
    const scope = effectScope()
    const pixels = scope.run(() => useSpritePixels(200, () => scale.value, { window: screen.view }))!
    expect(pixels.value).toBe(200)

    for (const step of [110, 120, 130, 150]) {
      scale.value = step
      await nextTick()
      vi.advanceTimersByTime(SPRITE_RESIZE_SETTLE_MS / 3)
    }
    expect(pixels.value).toBe(200)
    vi.advanceTimersByTime(SPRITE_RESIZE_SETTLE_MS)
    expect(pixels.value).toBe(300)

    screen.moveTo(2)
    expect(pixels.value).toBe(600)
    screen.moveTo(1.25)
    expect(pixels.value).toBe(375)
    expect(screen.listening()).toBe(1)

    scope.stop()
    expect(screen.listening()).toBe(0)
    scale.value = 100
    await nextTick()
    vi.advanceTimersByTime(SPRITE_RESIZE_SETTLE_MS)
    expect(pixels.value).toBe(375)
  })
})
