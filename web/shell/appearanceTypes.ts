// The three kinds of appearance as the service and the catalogue name them,
// each also in its atlas form ("emote_atlas"): the one switch that folds a
// type into its kind, for the display names, the picture addresses and the
// appearance lists alike.

export type AppearanceType = 'character_skin' | 'accessory' | 'emote'

/** The kind of a type, its atlas form folded in: blanks around it trimmed, letter case kept; null for anything else. */
export function normalizeAppearanceType(type: unknown): AppearanceType | null {
  switch (typeof type === 'string' ? type.trim() : '') {
    case 'character_skin':
    case 'character_skin_atlas':
      return 'character_skin'
    case 'accessory':
    case 'accessory_atlas':
      return 'accessory'
    case 'emote':
    case 'emote_atlas':
      return 'emote'
    default:
      return null
  }
}
