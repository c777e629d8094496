import { describe, expect, it } from 'vitest'
import { createBridge } from '../../shell/bridge'
import { createFakeBus } from '../../shell/bus.fake'
import { getRawTaskbarInsets, getTaskbarRevealEdge, isForegroundApplicationFullscreen, isForegroundFullscreen, refreshDesktopSafeArea } from './desktopSafeArea'

function answering(area: unknown, raw: unknown = { left: 0, top: 0, right: 0, bottom: 40 }) {
  const bus = createFakeBus()
  bus.handle('get_main_desktop_safe_area', () => {
    if (area instanceof Error) throw area.message
    return area
  })
  bus.handle('get_main_taskbar_insets', () => raw)
  return createBridge(bus.window('main'))
}

describe('refreshDesktopSafeArea', () => {
  it('takes a good answer; a full-screen application hides the reveal edge', async () => {
    const insets = await refreshDesktopSafeArea(
      answering({ insets: { left: 0, top: 0, right: 0, bottom: 40 }, autoHideEdge: 'bottom', foregroundFullscreen: true, foregroundApplicationFullscreen: true }),
    )
    expect(insets).toEqual({ left: 0, top: 0, right: 0, bottom: 40 })
    expect(getTaskbarRevealEdge()).toBeNull()
    expect(isForegroundFullscreen()).toBe(true)
    expect(isForegroundApplicationFullscreen()).toBe(true)
  })

  it.each([
    ['a failing command', new Error('no desktop')],
    ['negative insets', { insets: { left: -1, top: 0, right: 0, bottom: 0 }, autoHideEdge: 'left' }],
    ['no answer', null],
  ])('falls back on %s to a 48 px bottom, keeping the application flag and raw insets', async (_name, area) => {
    await refreshDesktopSafeArea(answering({ insets: { left: 0, top: 0, right: 0, bottom: 0 }, foregroundApplicationFullscreen: true }))
    const insets = await refreshDesktopSafeArea(answering(area, 'broken'))
    expect(insets).toEqual({ left: 0, top: 0, right: 0, bottom: 48 })
    expect(getTaskbarRevealEdge()).toBeNull()
    expect(isForegroundFullscreen()).toBe(false)
    expect(isForegroundApplicationFullscreen()).toBe(true)
    expect(getRawTaskbarInsets()).toEqual({ left: 0, top: 0, right: 0, bottom: 40 })
  })
})
