import { describe, expect, it, vi } from 'vitest'
import { fakeRegionPage } from './regionPage.fake'
import { requestSync } from './queue'

describe('the sync queue', () => {
  it('runs one sync at a time and folds the requests made meanwhile into one more, answering every caller', async () => {
    const world = fakeRegionPage()
    let release!: () => void
    world.answer.mockImplementationOnce(() => new Promise((resolve) => (release = () => resolve(null))))
    let answered = 0
    const calls = Array.from({ length: 4 }, () => requestSync(world.sync).then(() => (answered += 1)))
    // Something to send again once the first call is answered.
    document.documentElement.style.setProperty('--pet-scale', '2')
    await vi.waitFor(() => expect(world.sent).toHaveLength(1))
    expect(answered).toBe(0)
    release()
    await Promise.all(calls)
    expect(answered).toBe(4)
    expect(world.sent).toHaveLength(2)
    expect(world.afterSync).toHaveBeenCalledTimes(2)
  })

  it('a pass updates the input regions when any request it folds asks for them', async () => {
    const world = fakeRegionPage()
    await requestSync(world.sync, { updateNativeInput: false })
    world.flags.chestOnly = true
    const folded = [requestSync(world.sync, { updateNativeInput: false }), requestSync(world.sync), requestSync(world.sync, { updateNativeInput: false })]
    await Promise.all(folded)
    expect(world.sent.map((p) => p.updateNativeInput)).toEqual([false, true])
  })

  it('a sync that throws still answers its callers and lets the next one run', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    const onRegionSync = vi.fn(() => {
      throw new Error('broken listener')
    })
    const world = fakeRegionPage({ onRegionSync })
    await requestSync(world.sync)
    world.flags.chestOnly = true
    await requestSync(world.sync)
    expect(onRegionSync).toHaveBeenCalledTimes(2)
    expect(world.sent).toHaveLength(2)
    vi.restoreAllMocks()
  })
})
