// Which slogan image the installer shows: every image loads at once, a
// locale's image counts only once it is decoded, and a language change keeps
// the image shown so far until the new one is ready, so that a half-loaded or
// empty slogan is never on screen.

import { reactive } from 'vue'
import type { AppLocale } from '../../shell/locale'
import sloganDe from './assets/slogan-de.svg'
import sloganEn from './assets/slogan-en.svg'
import sloganEs from './assets/slogan-es.svg'
import sloganFr from './assets/slogan-fr.svg'
import sloganJp from './assets/slogan-jp.svg'
import sloganKr from './assets/slogan-kr.svg'
import sloganPt from './assets/slogan-pt.svg'
import sloganTh from './assets/slogan-th.svg'
import sloganTw from './assets/slogan-tw.svg'
import sloganZh from './assets/slogan-zh.svg'
import sloganFallback from './assets/slogan.svg'

export const SLOGAN_IMAGES: Readonly<Record<AppLocale, string>> = {
  zh: sloganZh,
  en: sloganEn,
  tw: sloganTw,
  jp: sloganJp,
  kr: sloganKr,
  fr: sloganFr,
  de: sloganDe,
  es: sloganEs,
  pt: sloganPt,
  th: sloganTh,
}

export const SLOGAN_FALLBACK_IMAGE = sloganFallback

export interface SloganState {
  /** The locale whose image is visible; null for the fallback. */
  shown: AppLocale | null
  /** The locale asked for. */
  wanted: AppLocale
  ready: Set<AppLocale>
}

export function createSloganState(locale: AppLocale): SloganState {
  return reactive({ shown: null, wanted: locale, ready: new Set<AppLocale>() }) as SloganState
}

/** The page's locale changed: its image shows at once when ready, else the current one stays. */
export function wantSloganLocale(state: SloganState, locale: AppLocale): void {
  state.wanted = locale
  if (state.ready.has(locale)) state.shown = locale
}

/** An image has loaded: it is decoded completely before it may show (a decoding failure is ignored). */
export async function sloganImageLoaded(state: SloganState, locale: AppLocale, image: Pick<HTMLImageElement, 'decode'>): Promise<void> {
  try {
    await image.decode()
  } catch {
    // Loaded is enough to show it.
  }
  state.ready.add(locale)
  if (state.wanted === locale) state.shown = locale
}
