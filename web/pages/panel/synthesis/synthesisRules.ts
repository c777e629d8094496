// The exchange tab's rules over plain data: which bag items may go in, the
// picker list, adding and removing copies, the one-click selection and
// keeping the slots valid against a new bag.

import { compareBagRarityOrder, normalizeBagRarity, sortBagAppearancesByRarityAndCollect } from '../../../services/apiShaping'
import { normalizeAppearanceList, normalizeAppearanceType, type AppearanceItem } from '../../../models/appearance/appearanceItems'

export const SYNTHESIS_UPGRADE_INPUT_COUNT = 10
export const SYNTHESIS_SAME_LEVEL_INPUT_COUNT = 5

export interface SynthesisMode {
  index: number
  labelKey: string
  slots: number
  tipKey: string
  trackMode: 'level_up' | 'same_level'
  alertKey: string
}

export const SYNTHESIS_MODE_TABS: readonly SynthesisMode[] = [
  { index: 0, labelKey: 'synthesis_tab_upgrade', slots: SYNTHESIS_UPGRADE_INPUT_COUNT, tipKey: 'synthesis_text_2', trackMode: 'level_up', alertKey: 'synthesis:level_up_failed' },
  { index: 1, labelKey: 'synthesis_tab_same', slots: SYNTHESIS_SAME_LEVEL_INPUT_COUNT, tipKey: 'synthesis_text_3', trackMode: 'same_level', alertKey: 'synthesis:same_level_failed' },
]

export type Slots = ReadonlyArray<number | null>
export type AtlasStatus = 'idle' | 'ready' | 'failed'

export const emptySlots = (n: number): Array<number | null> => Array.from({ length: n }, () => null)

export const usableCopies = (item: { quantity?: unknown }) => Math.max(0, (Number(item.quantity) || 0) - 1)
export const placedCopies = (slots: Slots, id: number) => slots.filter((slot) => slot === id).length
export const remainingCopies = (item: AppearanceItem, slots: Slots) => usableCopies(item) - placedCopies(slots, item.asset_id)

/** The rarest rarity of each type in the atlas. */
export function topRarities(atlas: unknown): Map<string, string> {
  const top = new Map<string, string>()
  for (const entry of normalizeAppearanceList(atlas)) {
    const type = normalizeAppearanceType(entry.asset_type)
    const rarity = normalizeBagRarity(entry.rarity)
    if (type === null || rarity === '') continue
    const best = top.get(type)
    if (best === undefined || compareBagRarityOrder(rarity, best) < 0) top.set(type, rarity)
  }
  return top
}

export interface EligibilityContext {
  mode: number
  atlasStatus: AtlasStatus
  top: ReadonlyMap<string, string>
}

export function isEligible(item: AppearanceItem, context: EligibilityContext): boolean {
  if (context.mode !== 0 || context.atlasStatus === 'failed') return true
  const top = context.top.get(normalizeAppearanceType(item.asset_type) ?? '')
  return top === undefined || normalizeBagRarity(item.rarity) !== top
}

export function anchorOf(slots: Slots, bag: readonly AppearanceItem[]): AppearanceItem | null {
  const first = slots[0]
  return first === null || first === undefined ? null : (bag.find((item) => item.asset_id === first) ?? null)
}

const matchesAnchor = (item: AppearanceItem, anchor: AppearanceItem) => item.asset_type === anchor.asset_type && item.rarity === anchor.rarity

/** Filled entries first in their order, then empty ones, exactly `n` entries. */
export function compactSlots(slots: Slots, n: number = slots.length): Array<number | null> {
  const filled = slots.filter((slot): slot is number => slot !== null)
  return [...filled, ...emptySlots(n)].slice(0, n)
}

export function pickerItems(bag: readonly AppearanceItem[], slots: Slots, context: EligibilityContext, category: string, rarity: string | null): AppearanceItem[] {
  const shown = bag.filter(
    (item) =>
      isEligible(item, context) &&
      (remainingCopies(item, slots) > 0 || placedCopies(slots, item.asset_id) > 0) &&
      item.asset_type === category &&
      (rarity === null || item.rarity === rarity),
  )
  return sortBagAppearancesByRarityAndCollect(shown)
}

export type AddResult = { slots: Array<number | null> } | { refused: 'full' | 'mismatch' | 'none-left' }

export function addCopy(slots: Slots, item: AppearanceItem, bag: readonly AppearanceItem[]): AddResult {
  const free = slots.indexOf(null)
  if (free < 0) return { refused: 'full' }
  const anchor = anchorOf(slots, bag)
  if (anchor && !matchesAnchor(item, anchor)) return { refused: 'mismatch' }
  if (remainingCopies(item, slots) <= 0) return { refused: 'none-left' }
  const next = [...slots]
  next[free] = item.asset_id
  return { slots: next }
}

/** Empties the last slot holding `id` and compacts. */
export function removeCopy(slots: Slots, id: number): Array<number | null> {
  const at = slots.lastIndexOf(id)
  if (at < 0) return [...slots]
  const next = [...slots]
  next[at] = null
  return compactSlots(next)
}

export function removeSlot(slots: Slots, index: number): Array<number | null> {
  const next = [...slots]
  next[index] = null
  return compactSlots(next)
}

const TYPE_ORDER = ['character_skin', 'accessory', 'emote']
const COMMON_FIRST = ['common', 'uncommon', 'rare', 'epic']
const orderOf = (list: readonly string[], value: string) => (list.includes(value) ? list.indexOf(value) : list.length)

/** Copies taken in order from `items`, each at most `limit(item)`, until `count` ids are taken. */
function takeCopies(items: readonly AppearanceItem[], count: number, limit: (item: AppearanceItem) => number): number[] {
  const taken: number[] = []
  for (const item of sortBagAppearancesByRarityAndCollect(items)) {
    for (let i = 0; i < limit(item) && taken.length < count; i += 1) taken.push(item.asset_id)
    if (taken.length >= count) break
  }
  return taken
}

export type OneClickResult =
  | { slots: Array<number | null>; failedSelection: null }
  | { notEnough: true; failedSelection: string | null }

export const selectionKey = (slots: Slots) => slots.map((slot) => (slot === null ? '' : String(slot))).join(',')

/** The one-click selection: top up the anchor's group, or (no anchor, or a repeated failed top-up) the first group with enough copies. */
export function oneClickSelection(slots: Slots, bag: readonly AppearanceItem[], context: EligibilityContext, failedTopUp: string | null): OneClickResult {
  const n = slots.length
  const candidates = bag.filter((item) => isEligible(item, context) && usableCopies(item) > 0)
  const anchor = anchorOf(slots, bag)
  const key = selectionKey(slots)
  if (anchor && key !== failedTopUp) {
    const group = candidates.filter((item) => matchesAnchor(item, anchor))
    const missing = n - slots.filter((slot) => slot !== null).length
    const available = group.reduce((sum, item) => sum + Math.max(0, remainingCopies(item, slots)), 0)
    if (available < missing) return { notEnough: true, failedSelection: key }
    const added = takeCopies(group, missing, (item) => Math.max(0, remainingCopies(item, slots)))
    return { slots: compactSlots([...slots.filter((slot) => slot !== null), ...added], n), failedSelection: null }
  }
  const groups = new Map<string, AppearanceItem[]>()
  for (const item of candidates) {
    const groupKey = `${item.asset_type}\u0000${item.rarity}`
    groups.set(groupKey, [...(groups.get(groupKey) ?? []), item])
  }
  const ready = [...groups.values()]
    .filter((items) => items.reduce((sum, item) => sum + usableCopies(item), 0) >= n)
    .sort((a, b) => orderOf(TYPE_ORDER, a[0]!.asset_type) - orderOf(TYPE_ORDER, b[0]!.asset_type) || orderOf(COMMON_FIRST, a[0]!.rarity) - orderOf(COMMON_FIRST, b[0]!.rarity))
  const first = ready[0]
  if (!first) return { notEnough: true, failedSelection: failedTopUp }
  return { slots: compactSlots(takeCopies(first, n, usableCopies), n), failedSelection: null }
}

/**
 * The slots held against a new bag: items gone or no longer eligible leave,
 * and an item placed more often than it now has spare copies keeps only as
 * many as it has, the surplus dropped from the last slots.
 */
export function keepSlotsValid(slots: Slots, bag: readonly AppearanceItem[], context: EligibilityContext): Array<number | null> {
  const left = new Map<number, number>()
  const next = [...slots]
  for (let i = 0; i < next.length; i += 1) {
    const id = next[i]
    if (id === null || id === undefined) continue
    const item = bag.find((entry) => entry.asset_id === id)
    if (!item || !isEligible(item, context)) {
      next[i] = null
      continue
    }
    if (!left.has(id)) left.set(id, usableCopies(item))
    left.set(id, left.get(id)! - 1)
  }
  // The surplus goes from the end.
  for (let i = next.length - 1; i >= 0; i -= 1) {
    const id = next[i]
    if (id === null || id === undefined) continue
    const balance = left.get(id) ?? 0
    if (balance < 0) {
      next[i] = null
      left.set(id, balance + 1)
    }
  }
  return compactSlots(next)
}

/** Waiting for the atlas: a logged-in upgrade before the atlas has loaded, or while a failed one reloads. */
export function isWaitingForAtlas(input: { loggedIn: boolean; mode: number; atlasStatus: AtlasStatus; atlasLoading: boolean }): boolean {
  return input.loggedIn && input.mode === 0 && (input.atlasStatus === 'idle' || (input.atlasStatus === 'failed' && input.atlasLoading))
}
