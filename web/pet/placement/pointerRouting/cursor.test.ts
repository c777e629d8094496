import { describe, expect, it } from 'vitest'
import { cursorKindAt, updateNativeCursor } from './cursor'
import { fakePointerPage, screen } from './pointerPage.fake'

describe('the cursor', () => {
  it.each([
    ['the grab on the pet', {}, [150, 150], 'grab'],
    ['the arrow on the pet when it cannot be dragged', { dragDisabled: true }, [150, 150], 'default'],
    ['the hand on a chest', {}, [270, 130], 'pointer'],
    ['the hand on an emote dot', {}, [65, 205], 'pointer'],
    ['the grab on the emote fan', {}, [90, 230], 'grab'],
    ["the arrow on the dock's empty part", {}, [300, 300], 'default'],
    ['the arrow on the empty page', {}, [800, 600], 'default'],
    ['the arrow on anything in passthrough', { passthrough: true }, [270, 130], 'default'],
    ['the arrow on anything while the pet is hidden', { shown: false }, [270, 130], 'default'],
    ['in chest-only input, the hand on a chest', { chestOnly: true }, [270, 130], 'pointer'],
    ['in chest-only input, the arrow on the pet', { chestOnly: true }, [150, 150], 'default'],
  ] as const)('%s', (_name, flags, [x, y], kind) => {
    const page = fakePointerPage()
    Object.assign(page.flags, flags)
    expect(cursorKindAt(page.routing, { x, y })).toBe(kind)
  })

  it('asks for each change once, the arrow while the origin is unknown', async () => {
    const page = fakePointerPage()
    page.windowReads.mockImplementationOnce(() => {
      throw new Error('not yet')
    })
    for (const [x, y] of [[150, 150], [150, 150], [160, 160], [270, 130], [800, 600]] as const) {
      const at = screen(x, y)
      await updateNativeCursor(page.routing, at.x, at.y)
    }
    expect(page.sent('set_native_input_cursor')).toEqual([{ kind: 'grab' }, { kind: 'pointer' }, { kind: 'default' }])
  })

  it('moves the hover class to the emote dot under the pointer, none while the fan is closed', async () => {
    const page = fakePointerPage()
    const moveTo = (x: number, y: number) => updateNativeCursor(page.routing, screen(x, y).x, screen(x, y).y)
    await moveTo(65, 205)
    expect(page.dot.classList.contains('is-hover')).toBe(true)
    await moveTo(150, 150)
    expect(page.dot.classList.contains('is-hover')).toBe(false)
    page.flags.fanShown = false
    await moveTo(65, 205)
    expect(page.dot.classList.contains('is-hover')).toBe(false)
  })
})
