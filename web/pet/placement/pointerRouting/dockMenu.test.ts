import { describe, expect, it, vi } from 'vitest'
import { openDockMenu, SWALLOWED_PRESS_KEEP_MS } from './dockMenu'
import { fakePointerPage } from './pointerPage.fake'

describe('the dock menu', () => {
  it('lets the mouse go, clears the hover and ends the gesture around the modal popup', async () => {
    const page = fakePointerPage()
    let close!: () => void
    page.answers.popup_main_dock_context_menu = () => new Promise<void>((resolve) => (close = resolve))
    page.routing.pointerOverPet.value = true
    page.routing.pressedDot = page.dot
    const menu = openDockMenu(page.routing, 150, 150)
    expect(page.routing.dockMenu.open).toBe(true)
    expect(page.routing.pointerOverPet.value).toBe(false)
    await openDockMenu(page.routing, 150, 150)
    await vi.waitFor(() => expect(page.sent('popup_main_dock_context_menu')).toEqual([{ x: 150, y: 150 }]))
    expect(page.seen).toEqual([])
    close()
    await menu
    expect(page.routing.dockMenu.open).toBe(false)
    expect(page.routing.pressedDot).toBeNull()
    expect(page.seen).toEqual([['cancel']])
    expect(page.sent('set_main_swallow_mouse')).toEqual([{ enabled: false }, { enabled: false }])
  })

  it('a failed popup closes the menu as well', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const page = fakePointerPage()
    page.answers.popup_main_dock_context_menu = () => {
      throw new Error('no menu')
    }
    await openDockMenu(page.routing, 150, 150)
    expect(page.routing.dockMenu.open).toBe(false)
    expect(page.seen).toEqual([['cancel']])
  })

  it('does not open under the update lock', async () => {
    const page = fakePointerPage()
    page.flags.locked = true
    await openDockMenu(page.routing, 150, 150)
    expect(page.sent('popup_main_dock_context_menu')).toEqual([])
  })

  it('a left press the menu swallowed stays marked a moment after it closed', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] })
    try {
      const page = fakePointerPage()
      page.routing.dockMenu.swallowedLeftPress = true
      await openDockMenu(page.routing, 150, 150)
      await vi.advanceTimersByTimeAsync(SWALLOWED_PRESS_KEEP_MS - 1)
      expect(page.routing.dockMenu.swallowedLeftPress).toBe(true)
      await vi.advanceTimersByTimeAsync(1)
      expect(page.routing.dockMenu.swallowedLeftPress).toBe(false)
    } finally {
      vi.useRealTimers()
    }
  })
})
