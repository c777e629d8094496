import { describe, expect, it } from 'vitest'
import { fakePointerPage, screen } from './pointerPage.fake'
import { onPanelOpened, updatePetHoverFlag } from './petHover'
import { refreshWindowOrigin } from './windowOrigin'

describe('the pointer-over-pet flag', () => {
  it.each([
    ["on the pet's body", {}, {}, [150, 150], true],
    ['on the chest beside it', {}, {}, [270, 130], false],
    ['while the pet is hidden', { shown: false }, {}, [150, 150], false],
    ['while the dock menu is open', {}, { open: true }, [150, 150], false],
  ] as const)('%s: %s', async (_name, flags, dockMenu, [x, y], over) => {
    const page = fakePointerPage()
    await refreshWindowOrigin(page.routing)
    page.routing.pointerOverPet.value = !over
    Object.assign(page.flags, flags)
    Object.assign(page.routing.dockMenu, dockMenu)
    await updatePetHoverFlag(page.routing, screen(x, y).x, screen(x, y).y)
    expect(page.routing.pointerOverPet.value).toBe(over)
  })

  it('a test waiting for the origin is dropped when the panel opens meanwhile', async () => {
    const page = fakePointerPage()
    const waiting = updatePetHoverFlag(page.routing, screen(150, 150).x, screen(150, 150).y)
    // The panel's own test ends at once (the pet is hidden for it); the pet is back before the origin comes.
    page.flags.shown = false
    void onPanelOpened(page.routing)
    page.flags.shown = true
    await waiting
    expect(page.routing.pointerOverPet.value).toBe(false)
    // Without the panel the same test sets the flag.
    page.routing.origin = null
    await updatePetHoverFlag(page.routing, screen(150, 150).x, screen(150, 150).y)
    expect(page.routing.pointerOverPet.value).toBe(true)
  })
})
