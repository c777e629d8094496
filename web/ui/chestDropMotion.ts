// The state of a chest reward animation: pictures preloaded (only the newest
// load counts), then, with autoplay, one play of CHEST_DROP_PLAY_MS that ends
// settled when it persists.

import { computed, onBeforeUnmount, ref, watch } from 'vue'
import { CHEST_DROP_PLAY_MS, chestDropLevel, preloadChestDropMotionAssets } from '../shell/preload'

export interface ChestDropMotionProps {
  prizeSrc: string
  rarity: string
  assetType: string
  label?: string
  isDuplicate?: boolean
  mode?: 'drop' | 'pop'
  autoplay?: boolean
  playing?: boolean
  shown?: boolean
  persist?: boolean
}

export const NEW_TYPE_LABELS: ReadonlySet<string> = new Set([
  'character_skin',
  'character_skin_atlas',
  'accessory',
  'accessory_atlas',
  'emote',
  'emote_atlas',
])

export function useChestDropMotion(props: Required<Omit<ChestDropMotionProps, 'label'>> & { label?: string }, onEnded: () => void) {
  const ready = ref(false)
  const playingSelf = ref(false)
  const settled = ref(false)
  let generation = 0
  let timer: ReturnType<typeof setTimeout> | null = null
  const clear = () => {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  const start = () => {
    clear()
    playingSelf.value = true
    settled.value = false
    timer = setTimeout(() => {
      timer = null
      playingSelf.value = false
      settled.value = props.persist
      onEnded()
    }, CHEST_DROP_PLAY_MS)
  }

  const load = () => {
    generation += 1
    const mine = generation
    ready.value = false
    clear()
    if (props.autoplay) {
      playingSelf.value = false
      settled.value = false
    }
    void preloadChestDropMotionAssets({ rarity: props.rarity, prizeSrc: props.prizeSrc, includeFx: true }).then(() => {
      if (mine !== generation) return
      ready.value = true
      if (props.autoplay) start()
    })
  }

  watch(() => [props.prizeSrc, props.rarity, props.assetType, props.mode], load, { immediate: true })
  onBeforeUnmount(() => {
    generation += 1
    clear()
  })

  const level = computed(() => chestDropLevel(props.rarity))
  const type = computed(() => props.assetType.trim().toLowerCase())
  const rootClasses = computed(() => {
    const list = ['chest-drop-motion-root', 'chest-reward-popup', 'chest-drop-motion', 'active', `level-${level.value}`]
    const rarity = props.rarity.trim().toLowerCase()
    if (rarity) list.push(`chest-reward-popup--${rarity}`)
    if (type.value) list.push(`chest-reward-popup--${type.value}`)
    if (props.mode === 'pop') list.push('chest-drop-motion--pop')
    if (ready.value && (props.autoplay ? playingSelf.value : props.playing)) list.push('playing')
    if (!props.autoplay && props.shown) list.push('shown')
    if (props.autoplay && settled.value) list.push('settled')
    return list
  })
  const labelIsNewType = computed(() => !props.isDuplicate && NEW_TYPE_LABELS.has(type.value))
  return { ready, level, type, rootClasses, labelIsNewType }
}
