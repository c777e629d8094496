// A member's emotes: a bubble over its pet for a moment, the newest few at
// most.

import { syncHitRegions } from './frames'
import { isDesktopPet, setView, viewOf, type RoomPetsState } from './roomPets'

export const BUBBLE_LIFE_MS = 950
/** The most emote bubbles one member's pet shows at once: a new one pushes out the oldest. */
export const MEMBER_BUBBLE_LIMIT = 3

export function onRemoteEmotion(state: RoomPetsState, memberId: string, emote: string): void {
  const id = Number(memberId)
  const name = emote.trim().replace(/\.png$/i, '')
  if (!isDesktopPet(state, id) || name === '' || !state.options.knowsEmote(name)) return
  // A member sending emotes faster than they fade keeps only its newest few:
  // the page never holds more pictures and timers than that, whatever the room sends.
  const live = viewOf(state, id).emotionBubbles
  const kept = live.slice(Math.max(0, live.length - MEMBER_BUBBLE_LIMIT + 1))
  for (const gone of live.slice(0, live.length - kept.length)) {
    clearTimeout(state.bubbleTimers.get(gone.id))
    state.bubbleTimers.delete(gone.id)
  }
  const bubble = { id: ++state.bubbleId, dockId: `${id}-dock`, src: state.options.emoteUrl(name), ...state.options.nextBubbleOffset() }
  setView(state, id, { emotionBubbles: [...kept, bubble] })
  syncHitRegions(state)
  state.bubbleTimers.set(
    bubble.id,
    setTimeout(() => {
      state.bubbleTimers.delete(bubble.id)
      if (state.views.has(id)) setView(state, id, { emotionBubbles: viewOf(state, id).emotionBubbles.filter((entry) => entry.id !== bubble.id) })
      syncHitRegions(state)
    }, BUBBLE_LIFE_MS),
  )
}
