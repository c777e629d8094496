// The pet's place on its monitor, stored across starts, and the pet page's
// input throttles.

export const MAIN_PET_PLACEMENT_STORAGE_KEY = 'nolumoxle-main-pet-placement-v1'

/** Where the pet's scaling origin lies within the range the clamp allows, per axis. */
export interface PlacementAxis {
  ratio: number
  minEdge: boolean
  maxEdge: boolean
}

export interface MainPetPlacement {
  x: PlacementAxis
  y: PlacementAxis
}

function normaliseAxis(value: unknown): PlacementAxis | null {
  if (typeof value !== 'object' || value === null) return null
  const axis = value as Record<string, unknown>
  if (typeof axis.ratio !== 'number' || !Number.isFinite(axis.ratio)) return null
  return { ratio: Math.min(1, Math.max(0, axis.ratio)), minEdge: axis.minEdge === true, maxEdge: axis.maxEdge === true }
}

/** The stored placement; null when missing or unreadable. */
export function readMainPetPlacement(storage: Storage | null = globalThis.localStorage ?? null): MainPetPlacement | null {
  try {
    const text = storage?.getItem(MAIN_PET_PLACEMENT_STORAGE_KEY)
    if (text == null) return null
    const parsed = JSON.parse(text) as Record<string, unknown> | null
    const x = normaliseAxis(parsed?.x)
    const y = normaliseAxis(parsed?.y)
    return x && y ? { x, y } : null
  } catch {
    return null
  }
}

/** Stores the placement normalised; nothing when an axis is invalid. Storage errors are ignored. */
export function writeMainPetPlacement(placement: unknown, storage: Storage | null = globalThis.localStorage ?? null): void {
  const record = placement as Record<string, unknown> | null
  const x = normaliseAxis(record?.x)
  const y = normaliseAxis(record?.y)
  if (!x || !y) return
  try {
    storage?.setItem(MAIN_PET_PLACEMENT_STORAGE_KEY, JSON.stringify({ x, y }))
  } catch {
    // A full or refused storage keeps the last placement.
  }
}

/** The key names that count as F5 for the development reload. */
export function isF5Key(name: unknown): boolean {
  return name === 'F5' || name === 'f5'
}
