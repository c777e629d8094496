// What the decoders need from outside: the own id, texts and the appearance
// catalogue.

export type AssetKind = 'role' | 'part' | 'emote'

export interface RoomContext {
  ownId: number
  defaultNickname: string
  /** File key of a positive asset id (empty when the catalogue does not know it). */
  assetFileKey(id: number): string
  /** Accessory offsets of a character asset id, null when it is no character skin. */
  characterOffsets(id: number): { x: number; y: number } | null
  /** An asset id the catalogue does not know (counted and warned by the caller). */
  onMappingMiss(kind: AssetKind, assetId: number): void
}

/** An unknown own id (0) names no member, so every member counts as another's. */
export const isOwn = (id: number, ctx: RoomContext) => ctx.ownId > 0 && id === ctx.ownId
