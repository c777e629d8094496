// A member's emotes: a bubble over its pet for a moment, the newest few at
// most, drawn once a frame.

import { emoteFileKey } from '../../appearance/emoteNames'
import { syncHitRegions } from './frames'
import { isDesktopPet, setView, viewOf, type EmoteBubble, type RoomPetsState } from './roomPets'

export const BUBBLE_LIFE_MS = 950
/** The most emote bubbles one member's pet shows at once: a new one pushes out the oldest. */
export const MEMBER_BUBBLE_LIMIT = 3

export function onRemoteEmotion(state: RoomPetsState, memberId: string, emote: string): void {
  const id = Number(memberId)
  // Any plain name shows, listed in the catalogue or not (its picture then comes from its name's path);
  // a name that is no plain key never becomes a path on the asset host.
  const name = emoteFileKey(emote)
  if (!isDesktopPet(state, id) || name === '') return
  // A member sending emotes faster than frames come has only its newest few of
  // a frame drawn, at once: the page draws, fetches and times no more pictures
  // than that, however fast the room sends.
  const waiting = state.waitingEmotes.get(id) ?? []
  waiting.push(name)
  if (waiting.length > MEMBER_BUBBLE_LIMIT) waiting.shift()
  state.waitingEmotes.set(id, waiting)
  state.emoteFrame ??= requestAnimationFrame(() => drawWaitingEmotes(state))
}

function drawWaitingEmotes(state: RoomPetsState): void {
  state.emoteFrame = null
  for (const [id, names] of state.waitingEmotes) {
    if (!isDesktopPet(state, id)) continue
    const fresh: EmoteBubble[] = names.map((name) => ({ id: ++state.bubbleId, dockId: `${id}-dock`, src: state.options.emoteUrl(name), ...state.options.nextBubbleOffset() }))
    const all = [...viewOf(state, id).emotionBubbles, ...fresh]
    const kept = all.slice(-MEMBER_BUBBLE_LIMIT)
    for (const gone of all.slice(0, all.length - kept.length)) {
      clearTimeout(state.bubbleTimers.get(gone.id))
      state.bubbleTimers.delete(gone.id)
    }
    setView(state, id, { emotionBubbles: kept })
    for (const bubble of fresh) if (kept.includes(bubble)) state.bubbleTimers.set(bubble.id, setTimeout(() => endBubble(state, id, bubble.id), BUBBLE_LIFE_MS))
  }
  state.waitingEmotes.clear()
  syncHitRegions(state)
}

function endBubble(state: RoomPetsState, id: number, bubbleId: number): void {
  state.bubbleTimers.delete(bubbleId)
  if (state.views.has(id)) setView(state, id, { emotionBubbles: viewOf(state, id).emotionBubbles.filter((entry) => entry.id !== bubbleId) })
  syncHitRegions(state)
}
