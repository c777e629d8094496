// The legal block at the foot of the settings tab: texts read raw from the
// translation tables (they hold addresses and "@" that the message syntax
// would trip on), the links in their order and where each one leads. The
// texts may come from a remote dictionary: only https pages, the program's
// own windows and the mail address are followed.

import { ABOUT_LINK } from '../about/aboutData'
import { OSS_NOTICE_LINK } from '../about/ossNotice'

export interface CopyrightLink {
  key: string
  label: string
  href: string
}

export interface CopyrightBlock {
  rights: string
  emailLabel: string
  emailAddress: string
  links: CopyrightLink[]
}


/** Looks a key up raw in one locale's table: undefined when the table lacks it. */
export type RawTableLookup = (key: string, locale: string) => unknown

const MISSING = new Set(['', 'null', 'undefined'])
const LITERALS: Array<[RegExp, string]> = [
  [/\{'@'\}/g, '@'],
  [/\{'\{'\}/g, '{'],
  [/\{'\}'\}/g, '}'],
]

function usable(value: unknown): string {
  if (typeof value !== 'string') return ''
  const text = value.trim()
  return MISSING.has(text.toLowerCase()) ? '' : text
}

/**
 * The text of a legal key in `locale`, falling back to zh only when the
 * locale's table lacks the key; "" when missing or equal to the key.
 */
export function resolveCopyrightText(key: string, locale: string, lookup: RawTableLookup): string {
  const own = lookup(key, locale)
  const text = own !== undefined ? usable(own) : usable(lookup(key, 'zh'))
  if (text === '' || text === key) return ''
  return LITERALS.reduce((result, [pattern, plain]) => result.replace(pattern, plain), text)
}

const LINK_KEYS: Array<[string, string]> = [
  ['setting_copyright_agreement', 'setting_copyright_agreement_url'],
  ['setting_copyright_privacy', 'setting_copyright_privacy_url'],
  ['setting_copyright_child_privacy', 'setting_copyright_child_privacy_url'],
  ['setting_copyright_opensource', 'setting_copyright_opensource_url'],
]

const leadsTo = (text: string, link: string) => text === link || text.startsWith(`${link}?`)
const isOwnWindowLink = (text: string) => leadsTo(text, OSS_NOTICE_LINK) || leadsTo(text, ABOUT_LINK)

function hasScheme(text: string, scheme: 'https:' | 'mailto:'): boolean {
  try {
    return new URL(text).protocol === scheme
  } catch {
    return false
  }
}

/** The block for a locale; `aboutTitle` is the about page's title there ("" leaves the entry out). */
export function buildCopyrightBlock(locale: string, lookup: RawTableLookup, aboutTitle: string): CopyrightBlock {
  const text = (key: string) => resolveCopyrightText(key, locale, lookup)
  const links: CopyrightLink[] = []
  for (const [labelKey, hrefKey] of LINK_KEYS) {
    const label = text(labelKey)
    const href = text(hrefKey)
    if (label !== '' && (isOwnWindowLink(href) || hasScheme(href, 'https:'))) links.push({ key: labelKey, label, href })
  }
  if (aboutTitle.trim() !== '') links.push({ key: 'setting_copyright_about', label: aboutTitle.trim(), href: ABOUT_LINK })
  return {
    rights: text('setting_copyright'),
    emailLabel: text('setting_copyright_email'),
    emailAddress: text('setting_copyright_email_address'),
    links,
  }
}

export function hasCopyrightContent(block: CopyrightBlock): boolean {
  return block.rights !== '' || block.emailAddress !== '' || block.links.length > 0
}

export interface CopyrightOpeners {
  openOssNotice(): Promise<void>
  openAbout(): Promise<void>
  openUrl(url: string): Promise<void>
}

/** Opens a legal link (an https page, a window of the program or a mail address); failures only reach the console. */
export async function openCopyrightLink(href: string, openers: CopyrightOpeners): Promise<void> {
  const text = href.trim()
  if (text === '') return
  if (leadsTo(text, OSS_NOTICE_LINK)) {
    await openers.openOssNotice().catch((error: unknown) => console.warn('[oss-notice] open failed', error))
  } else if (leadsTo(text, ABOUT_LINK)) {
    await openers.openAbout().catch((error: unknown) => console.warn('[about] open failed', error))
  } else if (hasScheme(text, 'https:') || hasScheme(text, 'mailto:')) {
    await openers.openUrl(text).catch((error: unknown) => console.warn('[copyright-link] open failed', error))
  } else {
    console.warn('[copyright-link] refused: not an https or mail link')
  }
}
