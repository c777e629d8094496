import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { BUBBLE_LIFE_MS, MEMBER_BUBBLE_LIMIT, onRemoteEmotion } from './bubbles'
import { fakeRoomPets, nextFrame } from './roomPets.fake'

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

/** Runs the next animation frame, where the emotes that came are drawn. */
const nextDraw = () => vi.advanceTimersByTimeAsync(20)

describe('emote bubbles', () => {
  it('shows an emote bubble for 950 ms', async () => {
    const { pets, join } = fakeRoomPets()
    await join(2)
    onRemoteEmotion(pets, '2', 'emote_happy.png')
    await nextDraw()
    expect(pets.views.get(2)!.emotionBubbles).toEqual([expect.objectContaining({ src: 'emote/emote_happy.png', dockId: '2-dock' })])
    await vi.advanceTimersByTimeAsync(950)
    expect(pets.views.get(2)!.emotionBubbles).toEqual([])
  })

  it("draws only a member's newest few emotes of a frame, with their timers, and leaves the others' alone", async () => {
    const emoteUrl = vi.fn((name: string) => `emote/${name}.png`)
    const { pets, calls, join } = fakeRoomPets({ emoteUrl })
    await join(2, 3)
    calls.sync.mockClear()
    onRemoteEmotion(pets, '3', 'emote_happy')
    for (let k = 0; k < 2000; k += 1) onRemoteEmotion(pets, '2', `emote_${k}`)
    await nextDraw()
    const shown = () => pets.views.get(2)!.emotionBubbles.map((bubble) => bubble.src)
    expect(shown()).toEqual(Array.from({ length: MEMBER_BUBBLE_LIMIT }, (_, k) => `emote/emote_${2000 - MEMBER_BUBBLE_LIMIT + k}.png`))
    // The flood's other pictures were never asked for, nor timed.
    expect(emoteUrl).toHaveBeenCalledTimes(MEMBER_BUBBLE_LIMIT + 1)
    expect(pets.bubbleTimers.size).toBe(MEMBER_BUBBLE_LIMIT + 1)
    expect(pets.views.get(3)!.emotionBubbles).toHaveLength(1)
    // One more in a later frame pushes out the oldest shown, with its timer.
    onRemoteEmotion(pets, '2', 'emote_last')
    await nextDraw()
    expect(shown()).toEqual(['emote/emote_1998.png', 'emote/emote_1999.png', 'emote/emote_last.png'])
    expect(pets.bubbleTimers.size).toBe(MEMBER_BUBBLE_LIMIT + 1)
    await nextFrame()
    expect(calls.sync).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(BUBBLE_LIFE_MS)
    expect(pets.views.get(2)!.emotionBubbles).toEqual([])
    expect(pets.views.get(3)!.emotionBubbles).toEqual([])
    expect(pets.bubbleTimers.size).toBe(0)
  })

  it.each([
    ['a catalogue name with its extension', 'emote_happy.PNG', 'emote/emote_happy.png'],
    ['a name with blanks around it, digits and a dash', ' emote_1501_wave-2 ', 'emote/emote_1501_wave-2.png'],
    // The catalogue need not list a name: the pet shows the picture of that name on the asset host.
    ['a name no catalogue lists', 'emote_unheard_of', 'emote/emote_unheard_of.png'],
    ['a name of 64 characters', 'e'.repeat(64), `emote/${'e'.repeat(64)}.png`],
    // Names that are no plain file key never become a path.
    ['a path out of the emote folder', 'emote/../../x', null],
    ['a parent folder', '..', null],
    ['a query', 'emote_happy?x=1', null],
    ['a blank inside', 'emote happy', null],
    ['nothing', '', null],
    ['a name of 65 characters', 'e'.repeat(65), null],
    ['a name of 100 KB', 'e'.repeat(100_000), null],
  ])('takes %s', async (_, name, src) => {
    const { pets, join } = fakeRoomPets()
    await join(2)
    onRemoteEmotion(pets, '2', name)
    await nextDraw()
    expect(pets.views.get(2)!.emotionBubbles.map((bubble) => bubble.src)).toEqual(src === null ? [] : [src])
  })
})
