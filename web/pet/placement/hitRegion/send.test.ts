import { afterEach, describe, expect, it, vi } from 'vitest'
import { MEMBER_INPUT, MEMBER_VISUAL, OWN_INPUT, OWN_VISUAL, fakeRegionPage } from './regionPage.fake'
import { FAILURE_LINE_INTERVAL_MS, syncOnce } from './send'

afterEach(() => vi.restoreAllMocks())

describe('one sync', () => {
  it('sends the visual and the input regions, then nothing while they stay, then only what changed', async () => {
    const world = fakeRegionPage()
    await syncOnce(world.sync, true)
    await syncOnce(world.sync, true)
    expect(world.sent).toEqual([
      {
        regions: [...OWN_VISUAL, MEMBER_VISUAL],
        inputRegions: [...OWN_INPUT, MEMBER_INPUT],
        updateNativeInput: true,
        windowPassthrough: false,
        nativeInput: true,
      },
    ])
    // A toast takes no input: the visual regions go alone.
    document.body.append(Object.assign(document.createElement('div'), { className: 'pet-anchored-toast' }))
    const toast = document.querySelector('.pet-anchored-toast')!
    toast.getBoundingClientRect = () => ({ left: 700, top: 20, width: 40, height: 20 }) as DOMRect
    await syncOnce(world.sync, true)
    expect(world.sent[1]).toMatchObject({ regions: [{ left: 700, top: 20, width: 40, height: 20 }, ...OWN_VISUAL, MEMBER_VISUAL], inputRegions: [], updateNativeInput: false })
  })

  it('a sync without the input regions leaves them as they were', async () => {
    const world = fakeRegionPage()
    await syncOnce(world.sync, false)
    world.flags.chestOnly = true
    await syncOnce(world.sync, true)
    expect(world.sent.map((p) => [p.updateNativeInput, p.inputRegions])).toEqual([
      [false, []],
      [true, [OWN_INPUT[1]]],
    ])
  })

  it.each([
    ['passthrough takes no input', { passthrough: true }, [], true],
    ['chest-only input takes it on the chest buttons only', { chestOnly: true }, [{ left: 150, top: 10, width: 40, height: 40 }], false],
  ])('%s', async (_name, flags, inputRegions, windowPassthrough) => {
    const world = fakeRegionPage()
    Object.assign(world.flags, flags)
    await syncOnce(world.sync, true)
    expect(world.sent[0]).toMatchObject({ inputRegions, updateNativeInput: true, windowPassthrough })
  })

  it('sends nothing without the pet window', async () => {
    const onRegionSync = vi.fn()
    const world = fakeRegionPage({ onRegionSync })
    world.flags.window = false
    await syncOnce(world.sync, true)
    expect(world.sent).toEqual([])
    expect(onRegionSync).not.toHaveBeenCalled()
  })

  it('reports what it built and sent', async () => {
    const onRegionSync = vi.fn()
    const world = fakeRegionPage({ onRegionSync })
    await syncOnce(world.sync, true)
    expect(onRegionSync).toHaveBeenCalledWith(
      expect.objectContaining({ regionCount: 3, candidateRegionCount: 3, nativeInputRegionCount: 3, nativeInputUpdated: true }),
    )
  })

  it('a failed send alerts each time, writes a line a minute, and is sent again on the next sync', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const world = fakeRegionPage()
    world.answer.mockRejectedValue(new Error('no window'))
    const lines = () => world.logDiagnostic.mock.calls.filter((call) => (call as unknown[])[1] === 'operation_failed')
    for (let i = 0; i < 3; i++) await syncOnce(world.sync, true)
    expect(world.sent).toHaveLength(3)
    expect(world.reportAlert.mock.calls).toEqual([['desktop:window_hit_region_sync_failed'], ['desktop:window_hit_region_sync_failed'], ['desktop:window_hit_region_sync_failed']])
    expect(lines()).toEqual([
      ['DESKTOP', 'operation_failed', { operation: 'hit_region_sync', reason_code: 'unknown', visual_regions: 3, input_regions: 3, chest_only: false }, 'error'],
    ])
    world.clock.now = FAILURE_LINE_INTERVAL_MS
    await syncOnce(world.sync, true)
    expect(lines()).toHaveLength(2)
    // A success starts the minute afresh.
    world.answer.mockResolvedValue(null)
    await syncOnce(world.sync, true)
    world.answer.mockRejectedValue(new Error('no window'))
    world.flags.chestOnly = true
    await syncOnce(world.sync, true)
    expect(lines()).toHaveLength(3)
  })
})
