// Fixed text encodings of tracking property values.

/** "3" epic, "2" rare, "1" uncommon, "0" anything else. */
export function resolveTrackItemRarity(rarity: unknown): string {
  switch (String(rarity ?? '').trim().toLowerCase()) {
    case 'epic':
      return '3'
    case 'rare':
      return '2'
    case 'uncommon':
      return '1'
    default:
      return '0'
  }
}

const ITEM_TYPES: Record<string, string> = {
  '0': '0',
  character: '0',
  character_skin: '0',
  character_skin_atlas: '0',
  '1': '1',
  accessory: '1',
  accessory_atlas: '1',
  '2': '2',
  sticker: '2',
  emote: '2',
  emote_atlas: '2',
}

/** "0" characters, "1" accessories, "2" emotes; anything else as its trimmed lower-case text. */
export function resolveTrackItemType(type: unknown): string {
  const text = String(type ?? '').trim().toLowerCase()
  return Object.prototype.hasOwnProperty.call(ITEM_TYPES, text) ? (ITEM_TYPES[text] as string) : text
}

/** A setting now on is "0", now off "1". */
export function resolveTrackSettingStatus(on: boolean): string {
  return on ? '0' : '1'
}

/** The code of a filtered failure event, trimmed; null when nothing may be sent. */
export function filteredFailureCode(code: unknown): string | null {
  const text = String(code ?? '').trim()
  return text === '' || text === 'not_logged_in' ? null : text
}

export const TRACK_LANG_BY_LOCALE: Readonly<Record<string, string>> = {
  zh: 'zh-cn',
  tw: 'zh-tw',
  pt: 'pt-br',
  jp: 'jp',
  en: 'en',
  kr: 'kr',
  de: 'de',
  fr: 'fr',
  es: 'es',
  ru: 'ru',
}

export function trackLang(locale: string): string {
  return Object.prototype.hasOwnProperty.call(TRACK_LANG_BY_LOCALE, locale) ? (TRACK_LANG_BY_LOCALE[locale] as string) : locale
}
