// The bag tab's derived lists: the shown items of a type tab, the five emote
// slots, the slot swap of a drag, and the preset strip.

import { toFlatBagGroup, toRecentBagGroup, type BagGroup } from '../../../services/apiShaping'
import { MAX_EQUIPPED_EMOTES, MAX_PRESETS, PRESET_SLOTS_SHOWN, type AppearanceItem } from '../../../models/appearance/appearanceItems'
import { applyFilters, ofTypeTab, type AssetFilters } from '../lists/assetLists'

export const EMOTE_SLOT_COUNT = MAX_EQUIPPED_EMOTES

/** The bag's list for a type tab: the bag's order on the recent tab, else favourites then rarity. */
export function bagGroups(bag: readonly AppearanceItem[], tabIndex: number, filters: AssetFilters): BagGroup<AppearanceItem>[] {
  const items = applyFilters(ofTypeTab(bag, tabIndex), filters)
  return tabIndex === 0 ? toRecentBagGroup(items) : toFlatBagGroup(items)
}

export interface EmoteSlot {
  index: number
  id: number | null
  imageUrl: string
  name: string
}

const isSlotId = (id: unknown): id is number => typeof id === 'number' && Number.isFinite(id) && id > 0

/** The five slots; a slot counts as filled only with an id and a picture. */
export function emoteSlots(ids: readonly unknown[], picture: (id: number) => { name: string; imageUrl: string }): EmoteSlot[] {
  return Array.from({ length: EMOTE_SLOT_COUNT }, (_, i) => {
    const id = ids[i]
    if (!isSlotId(id)) return { index: i + 1, id: null, imageUrl: '', name: '' }
    return { index: i + 1, id, ...picture(id) }
  })
}

export const isFilledSlot = (slot: EmoteSlot) => slot.id !== null && slot.imageUrl !== ''

/** The emote list with slots `from` and `to` (1-based) swapped, or null when either is out of range or not an id. */
export function swapEmoteSlots(ids: readonly number[], from: number, to: number): number[] | null {
  const a = from - 1
  const b = to - 1
  if (a === b || a < 0 || b < 0 || a >= ids.length || b >= ids.length) return null
  if (!Number.isFinite(ids[a]) || !Number.isFinite(ids[b])) return null
  const next = [...ids]
  ;[next[a], next[b]] = [next[b]!, next[a]!]
  return next
}

/** Squared distance a press must travel before it becomes a drag. */
export const DRAG_START_DISTANCE_SQ = 64

export type PresetSlot<P> = { kind: 'preset'; preset: P; index: number } | { kind: 'add' }

/** Logged out: five add slots. Logged in: up to ten presets, one add slot while fewer, then add slots up to five. */
export function presetSlots<P>(presets: readonly P[], loggedIn: boolean): PresetSlot<P>[] {
  const add = { kind: 'add' } as const
  if (!loggedIn) return Array.from({ length: PRESET_SLOTS_SHOWN }, () => add)
  const slots: PresetSlot<P>[] = presets.slice(0, MAX_PRESETS).map((preset, index) => ({ kind: 'preset', preset, index }))
  if (slots.length < MAX_PRESETS) slots.push(add)
  while (slots.length < PRESET_SLOTS_SHOWN) slots.push(add)
  return slots
}

/** The made-up item that removes a slot's emote the bag does not hold. */
export function removalItemFor(id: number, name: string): AppearanceItem {
  return {
    asset_id: id,
    asset_name: name,
    asset_type: 'emote',
    rarity: 'common',
    role_id: '0',
    is_collect: 0,
    quantity: 1,
    star_level: 0,
    asset_code: '',
    region_code: '',
    series_name: '',
  }
}
