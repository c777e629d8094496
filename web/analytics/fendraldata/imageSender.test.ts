import { describe, expect, it, vi } from 'vitest'
import { images, started, useFreshPage } from './instance.fake'

useFreshPage()

describe('image sender', () => {
  it('completes once: at the time-out when no answer comes, a later load calls nothing', () => {
    vi.useFakeTimers()
    const callback = vi.fn()
    started().track('silent', {}, undefined, callback)
    vi.advanceTimersByTime(2999)
    expect(callback).not.toHaveBeenCalled()
    vi.advanceTimersByTime(1)
    expect(callback).toHaveBeenCalledTimes(1)
    images[0]!.onload?.()
    images[0]!.onerror?.()
    expect(callback).toHaveBeenCalledTimes(1)
  })

  it.each(['onload', 'onerror', 'onabort'] as const)('completes at %s, and the timer then does nothing', (handler) => {
    vi.useFakeTimers()
    const callback = vi.fn()
    started({ imgUseCrossorigin: true }).track('answered', {}, undefined, callback)
    expect(images[0]!.crossOrigin).toBe('anonymous')
    images[0]![handler]?.()
    vi.advanceTimersByTime(5000)
    expect(callback).toHaveBeenCalledTimes(1)
  })
})
