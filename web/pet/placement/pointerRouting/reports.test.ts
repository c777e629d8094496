import { describe, expect, it } from 'vitest'
import { fakePointerPage, screen, type FakePointerPage } from './pointerPage.fake'
import { onInputModeChange, onNativeLeftRelease, onNativeMouseMove, onNativePress } from './reports'

const moveTo = (page: FakePointerPage, x: number, y: number, memberId?: number) => onNativeMouseMove(page.routing, { ...screen(x, y), memberId })

describe('the pointer reports', () => {
  it('a move tells the hover fade and the members in screen pixels, then sets the flag and the cursor', async () => {
    const page = fakePointerPage()
    await moveTo(page, 150, 150, 7)
    expect(page.seen).toEqual([['global move', 1300, 800], ['member hover', 1300, 800, 7]])
    expect(page.routing.pointerOverPet.value).toBe(true)
    expect(page.sent('set_native_input_cursor')).toEqual([{ kind: 'grab' }])
    expect(page.routing.lastPointer).toEqual({ x: 1300, y: 800 })
  })

  it.each([
    ['a missing coordinate', { x: 1300 }],
    ['a coordinate that is no number', { x: 'a', y: 1 }],
    ['a coordinate that is not finite', { x: Number.NaN, y: 3 }],
  ])('a move with %s is dropped', async (_name, payload) => {
    const page = fakePointerPage()
    await onNativeMouseMove(page.routing, payload)
    expect(page.seen).toEqual([])
    expect(page.routing.lastPointer).toEqual({ x: 0, y: 0 })
  })

  it("a move while the own pet is held moves it in page pixels; while a member's pet is held, only that", async () => {
    const page = fakePointerPage()
    page.draggingDock.value = true
    await moveTo(page, 160, 170)
    expect(page.seen.at(-1)).toEqual(['move', 160, 170])
    page.seen.length = 0
    page.flags.draggingRoomPet = true
    await moveTo(page, 520.25, 130)
    expect(page.seen).toEqual([['member move', 520.25, 130]])
    expect(page.routing.lastPointer).toEqual({ x: 2041, y: 760 })
  })

  it('a press acts at the last pointer position', async () => {
    const page = fakePointerPage()
    await moveTo(page, 150, 150)
    page.seen.length = 0
    await onNativePress(page.routing, { button: 'left', action: 'press' })
    expect(page.seen).toEqual([['begin', 150, 150]])
  })

  it("a left release ends the members' and the own drag, lets the mouse go and asks for the cursor again", async () => {
    const page = fakePointerPage()
    await moveTo(page, 150, 150)
    page.seen.length = 0
    await onNativeLeftRelease(page.routing, { button: 'left', action: 'release' })
    expect(page.seen).toEqual([['member end'], ['finish']])
    expect(page.sent('set_main_swallow_mouse')).toEqual([{ enabled: false }])
    expect(page.sent('set_native_input_cursor')).toEqual([{ kind: 'grab' }, { kind: 'grab' }])
  })

  it('the release of a press the dock menu swallowed only cancels the gesture, and ends the mark', async () => {
    const page = fakePointerPage()
    page.routing.dockMenu.swallowedLeftPress = true
    await onNativeLeftRelease(page.routing)
    expect(page.seen).toEqual([['cancel']])
    expect(page.routing.dockMenu.swallowedLeftPress).toBe(false)
    expect(page.sent('set_main_swallow_mouse')).toEqual([{ enabled: false }])
  })

  it.each([
    ['asks for the cursor again after', false, [{ kind: 'grab' }, { kind: 'grab' }]],
    ['in passthrough keeps the arrow', true, [{ kind: 'grab' }]],
  ])('a change of input mode resets the overlay cursor, syncs the regions around the monitor refresh, and %s', async (_name, passthrough, cursors) => {
    const page = fakePointerPage()
    await moveTo(page, 150, 150)
    page.seen.length = 0
    page.answers.sync_main_window_to_current_monitor = () => void page.seen.push(['monitor'])
    page.flags.passthrough = passthrough
    await onInputModeChange(page.routing)
    expect(page.sent('set_overlay_cursor')).toEqual([{ kind: 'default' }])
    expect(page.seen).toEqual([['sync'], ['monitor'], ['sync']])
    expect(page.sent('set_native_input_cursor')).toEqual(cursors)
  })
})
