import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { BUBBLE_LIFE_MS, MEMBER_BUBBLE_LIMIT, onRemoteEmotion } from './bubbles'
import { fakeRoomPets, nextFrame } from './fakeRoomPets'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('emote bubbles', () => {
  it('shows an emote bubble for 950 ms', async () => {
    const { pets, join } = fakeRoomPets()
    await join(2)
    onRemoteEmotion(pets, '2', 'emote_happy.png')
    expect(pets.views.get(2)!.emotionBubbles).toEqual([expect.objectContaining({ src: 'emote/emote_happy.png', dockId: '2-dock' })])
    await vi.advanceTimersByTimeAsync(950)
    expect(pets.views.get(2)!.emotionBubbles).toEqual([])
  })

  it("keeps only a member's newest few bubbles through a flood, with their timers, and leaves the others' alone", async () => {
    const { pets, calls, join } = fakeRoomPets()
    await join(2, 3)
    calls.sync.mockClear()
    onRemoteEmotion(pets, '3', 'emote_happy')
    const timersBefore = vi.getTimerCount()
    for (let k = 0; k < 2000; k += 1) onRemoteEmotion(pets, '2', `emote_${k}`)
    const shown = pets.views.get(2)!.emotionBubbles.map((bubble) => bubble.src)
    expect(shown).toEqual(Array.from({ length: MEMBER_BUBBLE_LIMIT }, (_, k) => `emote/emote_${2000 - MEMBER_BUBBLE_LIMIT + k}.png`))
    expect(vi.getTimerCount() - timersBefore).toBeLessThanOrEqual(MEMBER_BUBBLE_LIMIT)
    expect(pets.views.get(3)!.emotionBubbles).toHaveLength(1)
    await nextFrame()
    expect(calls.sync).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(BUBBLE_LIFE_MS)
    expect(pets.views.get(2)!.emotionBubbles).toEqual([])
    expect(pets.views.get(3)!.emotionBubbles).toEqual([])
  })

  it('shows only the emotes the page knows', async () => {
    const { pets, join } = fakeRoomPets({ knowsEmote: (name) => name === 'emote_happy' })
    await join(2)
    onRemoteEmotion(pets, '2', 'emote_unheard_of')
    expect(pets.views.get(2)!.emotionBubbles).toEqual([])
    onRemoteEmotion(pets, '2', 'emote_happy.PNG')
    expect(pets.views.get(2)!.emotionBubbles).toEqual([expect.objectContaining({ src: 'emote/emote_happy.png' })])
  })
})
