// The new-item inventory event: after a bag reload that brought a first copy
// of some item, the owned quantities and entries per type and rarity.

export interface InventoryEntry {
  asset_id?: unknown
  asset_type?: unknown
  quantity?: unknown
  rarity?: unknown
}

const RARITIES = ['common', 'uncommon', 'rare', 'epic']

type Group = 'c' | 'a' | 's'

const GROUP_BY_TYPE: Record<string, Group> = {
  character_skin: 'c',
  character_skin_atlas: 'c',
  accessory: 'a',
  accessory_atlas: 'a',
  emote: 's',
  emote_atlas: 's',
}

function quantityOf(entry: InventoryEntry): number {
  const number = typeof entry.quantity === 'number' ? entry.quantity : Number(entry.quantity)
  return Number.isFinite(number) ? number : 0
}

function normalised(value: unknown): string {
  return String(value ?? '').trim().toLowerCase()
}

export type InventoryCounts = Record<string, string>

/** c0..c3, a0..a3, s1..s4 (quantities), then dedup_c0..3, dedup_a0..3, dedup_s0..3 (entries), as texts. */
export function buildNewSkuInventoryCounts(bag: readonly InventoryEntry[]): InventoryCounts {
  const sums: Record<Group, number[]> = { c: [0, 0, 0, 0], a: [0, 0, 0, 0], s: [0, 0, 0, 0] }
  const entries: Record<Group, number[]> = { c: [0, 0, 0, 0], a: [0, 0, 0, 0], s: [0, 0, 0, 0] }
  for (const entry of bag) {
    const quantity = quantityOf(entry)
    if (quantity <= 0) continue
    const rarity = RARITIES.indexOf(normalised(entry.rarity))
    const group = GROUP_BY_TYPE[normalised(entry.asset_type)]
    if (rarity === -1 || group === undefined) continue
    sums[group][rarity]! += quantity
    entries[group][rarity]! += 1
  }
  const counts: InventoryCounts = {}
  sums.c.forEach((n, i) => (counts[`c${i}`] = String(n)))
  sums.a.forEach((n, i) => (counts[`a${i}`] = String(n)))
  // Emote quantities are numbered from 1; every other group from 0.
  sums.s.forEach((n, i) => (counts[`s${i + 1}`] = String(n)))
  for (const group of ['c', 'a', 's'] as const) entries[group].forEach((n, i) => (counts[`dedup_${group}${i}`] = String(n)))
  return counts
}

export type QuantitiesBefore = ReadonlyMap<unknown, number> | Readonly<Record<string, number>>

function quantityBefore(before: QuantitiesBefore, assetId: unknown): number | undefined {
  if (before instanceof Map) return before.get(assetId) ?? before.get(String(assetId)) ?? before.get(Number(assetId))
  return (before as Readonly<Record<string, number>>)[String(assetId)]
}

/** Whether some entry is owned now that had 0 or less, or was not in the bag, before the reload. */
export function hasFirstOwnedBagSku(before: QuantitiesBefore, bag: readonly InventoryEntry[]): boolean {
  return bag.some((entry) => {
    if (quantityOf(entry) <= 0) return false
    const earlier = quantityBefore(before, entry.asset_id)
    return earlier === undefined || earlier <= 0
  })
}
