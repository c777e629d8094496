import { describe, expect, it, vi } from 'vitest'
import { boxed, fakeFramesPerTest, fakeRegionPage } from './regionPage.fake'
import { CHEST_INPUT_WATCHDOG_MS } from './chestWatchdog'
import { syncOnce } from './send'

fakeFramesPerTest()

const missing = (world: ReturnType<typeof fakeRegionPage>) =>
  world.logDiagnostic.mock.calls.filter((call) => (call as unknown[])[1] === 'chest_input_missing')

/** Chest-only input with the chest drawn at zero size: no input region at all. */
function chestWithoutRegion() {
  const world = fakeRegionPage()
  world.flags.chestOnly = true
  boxed(world.chest, { left: 150, top: 10, width: 0, height: 0 })
  return world
}

describe('the chest watchdog', () => {
  it('says once that the chests take no input when it still holds a moment later', async () => {
    const world = chestWithoutRegion()
    await syncOnce(world.sync, true)
    await vi.advanceTimersByTimeAsync(CHEST_INPUT_WATCHDOG_MS - 1)
    expect(missing(world)).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(missing(world)).toEqual([['DESKTOP', 'chest_input_missing', { button_count: 1, input_region_count: 0 }, 'warn']])
    await syncOnce(world.sync, true)
    await vi.advanceTimersByTimeAsync(CHEST_INPUT_WATCHDOG_MS)
    expect(missing(world)).toHaveLength(1)
  })

  it('says it again only after the state cleared in between', async () => {
    const world = chestWithoutRegion()
    await syncOnce(world.sync, true)
    await vi.advanceTimersByTimeAsync(CHEST_INPUT_WATCHDOG_MS)
    world.flags.chestOnly = false
    await syncOnce(world.sync, true)
    world.flags.chestOnly = true
    await syncOnce(world.sync, true)
    await vi.advanceTimersByTimeAsync(CHEST_INPUT_WATCHDOG_MS)
    expect(missing(world)).toHaveLength(2)
  })

  it.each([
    ['the input mode changed', (world: ReturnType<typeof fakeRegionPage>) => void (world.flags.chestOnly = false)],
    ['the chest got its size', (world: ReturnType<typeof fakeRegionPage>) => void boxed(world.chest, { left: 150, top: 10, width: 40, height: 40 })],
  ])('says nothing when %s before the moment passed', async (_name, change) => {
    const world = chestWithoutRegion()
    await syncOnce(world.sync, true)
    change(world)
    await vi.advanceTimersByTimeAsync(CHEST_INPUT_WATCHDOG_MS)
    expect(missing(world)).toEqual([])
  })
})
