// The asset names of members' pets: a pushed asset id or file name read as
// the catalogue's file key, and the accessory offsets that go with a look.

import { isOwn, type AssetKind, type RoomContext } from './context'
import type { RoomMember } from './types'
import { readPositiveAssetId } from './valueRules'

export const DEFAULT_ROLE = 'role_1501_1001'

export function assetName(value: unknown, kind: AssetKind, ctx: RoomContext): string {
  const fallback = kind === 'role' ? DEFAULT_ROLE : ''
  const id = readPositiveAssetId(value)
  if (id > 0) {
    const key = ctx.assetFileKey(id)
    if (key !== '') return key
    ctx.onMappingMiss(kind, id)
    return fallback
  }
  if (typeof value === 'string') {
    const key = value.trim().replace(/\.png$/i, '').trim()
    if (key !== '') return key
  }
  return fallback
}

export const roleNameOf = (b: number, ctx: RoomContext) => assetName(b, 'role', ctx)
export const partNameOf = (c: number, ctx: RoomContext) => (c > 0 ? assetName(c, 'part', ctx) : '')

export function accessoryOffsets(entry: RoomMember | null, c: number, b: number, ctx: RoomContext): { x: number; y: number } {
  if (c <= 0) return { x: 0, y: 0 }
  const current = { x: entry?.partOffsetX ?? 0, y: entry?.partOffsetY ?? 0 }
  if (entry !== null && isOwn(entry.id, ctx)) return current
  if (b <= 0) return current
  return ctx.characterOffsets(b) ?? { x: 0, y: 0 }
}
