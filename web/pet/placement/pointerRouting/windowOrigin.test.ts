import { describe, expect, it } from 'vitest'
import { fakePointerPage } from './pointerPage.fake'
import { invalidateWindowOrigin, pagePoint, refreshWindowOrigin, screenToPage, WINDOW_ORIGIN_MAX_AGE_MS } from './windowOrigin'

describe('the window origin', () => {
  it('is unknown until read, then turns screen pixels into page pixels', async () => {
    const { routing } = fakePointerPage()
    expect(screenToPage(routing, 1300, 800)).toBeNull()
    expect(await pagePoint(routing, 1300, 800)).toEqual({ x: 150, y: 150 })
    expect(screenToPage(routing, 1000, 500)).toEqual({ x: 0, y: 0 })
  })

  it('is read once for the callers meanwhile and kept half a second', async () => {
    const { routing, clock, windowReads } = fakePointerPage()
    await Promise.all([refreshWindowOrigin(routing), refreshWindowOrigin(routing), pagePoint(routing, 0, 0)])
    expect(windowReads).toHaveBeenCalledTimes(1)
    clock.now = WINDOW_ORIGIN_MAX_AGE_MS - 1
    await pagePoint(routing, 0, 0)
    expect(windowReads).toHaveBeenCalledTimes(1)
    clock.now = WINDOW_ORIGIN_MAX_AGE_MS
    await pagePoint(routing, 0, 0)
    expect(windowReads).toHaveBeenCalledTimes(2)
    await refreshWindowOrigin(routing, true)
    expect(windowReads).toHaveBeenCalledTimes(3)
  })

  it('a failed read keeps the origin of before; forgetting it reads anew', async () => {
    const { routing, clock, windowReads } = fakePointerPage()
    await refreshWindowOrigin(routing)
    windowReads.mockImplementation(() => {
      throw new Error('window gone')
    })
    clock.now = 10_000
    expect(await refreshWindowOrigin(routing)).toMatchObject({ scale: 2, innerX: 1000, innerY: 500, at: 0 })
    windowReads.mockReturnValue({ scale: 1, x: 1000, y: 500 })
    await invalidateWindowOrigin(routing)
    expect(screenToPage(routing, 1300, 800)).toEqual({ x: 300, y: 300 })
  })
})
