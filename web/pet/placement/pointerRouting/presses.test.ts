import { describe, expect, it } from 'vitest'
import { fakePointerPage, screen, type FakePointerPage } from './pointerPage.fake'
import { routeNativePointer } from './presses'

const route = (page: FakePointerPage, button: string, action: string, x: number, y: number, memberId: number | null = null) =>
  routeNativePointer(page.routing, button, action, screen(x, y).x, screen(x, y).y, memberId)

describe('a routed press', () => {
  it.each([
    ['a chest is clicked', [270, 130], null, [['chest click']]],
    ['an emote dot goes down', [65, 205], null, [['dot down', 65, 205]]],
    ['the own pet starts its drag', [150, 150], null, [['begin', 150, 150]]],
    ["a room member's pet starts its drag by the overlay's id", [800, 600], 7, [['member', 7, 800, 600]]],
    ['a room member under the point starts its drag when the id is not a desktop pet', [540, 140], 8, [['member', 7, 540, 140]]],
  ] as const)('left: %s, with the mouse held', async (_name, [x, y], memberId, seen) => {
    const page = fakePointerPage()
    await route(page, 'left', 'press', x, y, memberId)
    expect(page.seen).toEqual(seen)
    expect(page.sent('set_main_swallow_mouse')).toEqual([{ enabled: true }])
  })

  it.each([
    ['on the empty page', {}, {}, [800, 600]],
    ["on the dock's empty part", {}, {}, [300, 300]],
    ['while the dock menu is open', {}, { open: true }, [150, 150]],
    ['just after the dock menu swallowed a press', {}, { swallowedLeftPress: true }, [150, 150]],
    ['in passthrough', { passthrough: true }, {}, [150, 150]],
    ['under the update lock', { locked: true }, {}, [270, 130]],
    ['while the pet is hidden', { shown: false }, {}, [270, 130]],
    ['in chest-only input, on the pet', { chestOnly: true }, {}, [150, 150]],
  ] as const)('left: nothing %s', async (_name, flags, dockMenu, [x, y]) => {
    const page = fakePointerPage()
    Object.assign(page.flags, flags)
    Object.assign(page.routing.dockMenu, dockMenu)
    await route(page, 'left', 'press', x, y)
    expect(page.seen).toEqual([])
    expect(page.sent('set_main_swallow_mouse')).toEqual([])
  })

  it('in chest-only input a left press clicks an enabled chest only, other presses nothing', async () => {
    const page = fakePointerPage()
    page.flags.chestOnly = true
    await route(page, 'left', 'press', 270, 130)
    await route(page, 'right', 'press', 270, 130)
    page.chest.disabled = true
    await route(page, 'left', 'press', 270, 130)
    expect(page.seen).toEqual([['chest click']])
    expect(page.sent('set_main_swallow_mouse')).toEqual([{ enabled: true }])
  })

  it('the release of an emote dot press lifts and clicks that dot, wherever the pointer went', async () => {
    const page = fakePointerPage()
    await route(page, 'left', 'press', 65, 205)
    await route(page, 'left', 'release', 800, 600)
    await route(page, 'left', 'release', 65, 205)
    expect(page.seen).toEqual([['dot down', 65, 205], ['dot up'], ['dot click']])
  })

  it('a right press opens the dock menu on the dock, nowhere else', async () => {
    const page = fakePointerPage()
    await route(page, 'right', 'press', 800, 600)
    await route(page, 'right', 'press', 300, 300)
    expect(page.sent('popup_main_dock_context_menu')).toEqual([{ x: 300, y: 300 }])
  })
})
