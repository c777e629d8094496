// The built-in about articles by locale; English for any other locale.

import type { AboutArticle } from './article'
import { de } from './de'
import { en } from './en'
import { es } from './es'
import { fr } from './fr'
import { jp } from './jp'
import { kr } from './kr'
import { pt } from './pt'
import { th } from './th'
import { tw } from './tw'
import { zh } from './zh'

export type { AboutArticle } from './article'

const ARTICLES: Readonly<Record<string, AboutArticle>> = { zh, en, tw, jp, kr, de, es, fr, pt, th }

const CLOSE_LABELS: Readonly<Record<string, string>> = {
  zh: '关闭',
  en: 'Close',
  tw: '關閉',
  jp: '閉じる',
  kr: '닫기',
  de: 'Schließen',
  es: 'Cerrar',
  fr: 'Fermer',
  pt: 'Fechar',
  th: 'ปิด',
}

const own = (table: Readonly<Record<string, unknown>>, locale: string) => Object.prototype.hasOwnProperty.call(table, locale)

export const ABOUT_ARTICLE_LOCALES = Object.keys(ARTICLES)

export function builtInAboutArticle(locale: string): AboutArticle {
  return own(ARTICLES, locale) ? ARTICLES[locale]! : en
}

/** The close button's label beside a built-in article. */
export function aboutCloseLabel(locale: string): string {
  return own(CLOSE_LABELS, locale) ? CLOSE_LABELS[locale]! : CLOSE_LABELS.en!
}
