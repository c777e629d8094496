// The emote fan on the own pet and the bubbles of the emotes sent from it.
// The fan shows while the menu is open or the panel previews it; the update
// lock closes both (game mode and hiding the pet close them through the
// settings reactions). A sent emote goes to the room and floats over the pet
// until its animation ends.

import { computed, ref, watch, type Ref } from 'vue'
import type { AppearanceItem, EmoteItem } from '../../models/appearance/appearanceItems'

export interface OwnEmoteBubble {
  id: number
  src: string
  offsetX: number
  offsetY: number
}

export interface OwnEmotesDeps {
  loggedIn(): boolean
  locked(): boolean
  /** Set by the panel while it previews the fan. */
  emotePreview: Ref<boolean>
  equippedEmotes(): EmoteItem[]
  bag(): readonly AppearanceItem[]
  syncEmotion(emoteAssetId: number): void
  reportSendSticker(item: { itemId: number; itemRarity: unknown }): void
  nextBubbleOffset(): { offsetX: number; offsetY: number }
  /** The fan moved: a sync after paint and a full one when it has settled. */
  syncAfterFanChange(): void
  syncAfterPaint(): void
}

export function useOwnEmotes(deps: OwnEmotesDeps) {
  const emotionMenuOpen = ref(false)
  const bubbles = ref<OwnEmoteBubble[]>([])
  let bubbleId = 0

  const fanVisible = computed(() => emotionMenuOpen.value || deps.emotePreview.value)

  /** Game mode turned on, the pet was hidden, or the lock was set. */
  function closeFan(): void {
    emotionMenuOpen.value = false
    deps.emotePreview.value = false
  }

  /** A click on the own pet (a press that did not move it). */
  function toggleEmotionMenu(): void {
    if (deps.locked()) return
    emotionMenuOpen.value = !emotionMenuOpen.value
  }

  function sendEmote(choice: { id: number; src: string }): void {
    if (deps.loggedIn()) deps.syncEmotion(choice.id)
    deps.reportSendSticker({ itemId: choice.id, itemRarity: deps.bag().find((item) => item.asset_id === choice.id)?.rarity })
    bubbles.value = [...bubbles.value, { id: ++bubbleId, src: choice.src, ...deps.nextBubbleOffset() }]
    deps.syncAfterPaint()
  }

  /** A bubble's animation ended. */
  function removeBubble(id: number): void {
    bubbles.value = bubbles.value.filter((bubble) => bubble.id !== id)
    deps.syncAfterPaint()
  }

  watch(deps.locked, (locked) => {
    if (locked) closeFan()
  })
  watch(fanVisible, () => deps.syncAfterFanChange())
  watch(
    () => deps.equippedEmotes().map((emote) => `${emote.id}:${emote.name}`).join(','),
    () => {
      if (fanVisible.value) deps.syncAfterFanChange()
    },
  )

  return {
    emotionMenuOpen,
    fanVisible,
    bubbles,
    toggleEmotionMenu,
    closeFan,
    sendEmote,
    removeBubble,
  }
}

export type OwnEmotes = ReturnType<typeof useOwnEmotes>
