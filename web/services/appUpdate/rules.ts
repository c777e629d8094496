// The page side's rules for an offered release: version order, notes per
// locale, whether only a manual download is possible, the installer address,
// the download percent and the localized download page.

export const OTA_INSTALL_CAPABLE_SINCE = '0.1.12'
export const INSTALLER_PLATFORM_KEY = 'windows-x86_64'

export const INSTALLER_DOWNLOAD_PAGE_LANG_BY_LOCALE: Readonly<Record<string, string>> = {
  zh: 'zh',
  en: 'en',
  jp: 'jp',
  kr: 'kr',
  tw: 'hant',
  fr: 'fr',
  de: 'de',
  es: 'es',
  pt: 'pt',
  th: 'th',
}

/** The numeric pieces of a version: "v" dropped, split at ".", "+" and "-", leading digits of each (0 without). */
export function parseVersionParts(version: string): number[] {
  const text = version.trim().replace(/^[vV]/, '')
  return text.split(/[.+-]/).map((piece) => {
    const match = /^[+-]?\d+/.exec(piece)
    return match ? Number.parseInt(match[0], 10) : 0
  })
}

/** -1, 0 or 1 as `a` is lower than, equal to or higher than `b`; missing pieces count 0. */
export function compareSemver(a: string, b: string): -1 | 0 | 1 {
  const left = parseVersionParts(a)
  const right = parseVersionParts(b)
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    const x = left[i] ?? 0
    const y = right[i] ?? 0
    if (x !== y) return x < y ? -1 : 1
  }
  return 0
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function nonBlank(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null
}

/**
 * The notes for `locale`: text trimmed; an object tried by the locale (pt:
 * pt-br, pt_br, pt), then en, then zh, then its first non-blank value; else `emptyText`.
 */
export function resolveNotesForLocale(notes: unknown, locale: string, emptyText: string): string {
  if (typeof notes === 'string') return nonBlank(notes) ?? emptyText
  if (!isPlainObject(notes)) return emptyText
  const code = locale.toLowerCase()
  const keys = code === 'pt' ? ['pt-br', 'pt_br', 'pt'] : [code]
  for (const key of [...keys, 'en', 'zh']) {
    const found = nonBlank(notes[key])
    if (found !== null) return found
  }
  for (const value of Object.values(notes)) {
    const found = nonBlank(value)
    if (found !== null) return found
  }
  return emptyText
}

/** `platforms` → windows-x86_64 → `url` of a manifest, trimmed; "" when any step is missing. */
export function resolveInstallerUrl(manifest: unknown): string {
  if (!isPlainObject(manifest) || !isPlainObject(manifest.platforms)) return ''
  const entry = manifest.platforms[INSTALLER_PLATFORM_KEY]
  if (!isPlainObject(entry) || typeof entry.url !== 'string') return ''
  return entry.url.trim()
}

function isTruthyFlag(value: unknown): boolean {
  return value !== undefined && value !== false && value !== null && value !== 0 && value !== ''
}

/** Only a manual download: forced by the manifest, below its minimum OTA client, or below the first OTA-capable version. */
export function resolveRequiresManualDownload(currentVersion: string, manifest: unknown): boolean {
  if (isPlainObject(manifest)) {
    if (isTruthyFlag(manifest.force_manual_download)) return true
    const minimum = typeof manifest.min_ota_client_version === 'string' ? manifest.min_ota_client_version.trim() : ''
    if (minimum !== '' && compareSemver(currentVersion, minimum) < 0) return true
  }
  return compareSemver(currentVersion, OTA_INSTALL_CAPABLE_SINCE) < 0
}

/** received / total × 100 rounded (halves up), at most 100; null without a total above 0. */
export function calcDownloadPercent(received: number, total: number | null | undefined): number | null {
  if (total === null || total === undefined || !(total > 0)) return null
  return Math.min(100, Math.round((received / total) * 100))
}

export interface DownloadHosts {
  test: string
  inlandProd: string
  foreignProd: string
}

function pageLanguage(locale: string): string {
  return (INSTALLER_DOWNLOAD_PAGE_LANG_BY_LOCALE[locale] ?? 'en').trim()
}

function foreignForm(origin: string, language: string): string {
  const path = language === 'zh' ? 'en' : language === 'hant' ? 'zh-tw' : language
  return `${origin}/download/${path}/`
}

function hostRule(origin: string, hostname: string, language: string, hosts: DownloadHosts): string | null {
  if (hostname === hosts.test) return `${origin}/${language}/index.html`
  if (hostname === hosts.inlandProd) return `${origin}/download/`
  if (hostname === hosts.foreignProd) return foreignForm(origin, language)
  return null
}

function parsed(url: string): URL | null {
  try {
    return new URL(url)
  } catch {
    return null
  }
}

/** The localized installer download page for the UI locale (see the host rule). */
export function resolveDownloadPageUrl(
  locale: string,
  configuredUrl: string,
  hosts: DownloadHosts,
  assetsHost: string,
): string {
  const language = pageLanguage(locale)
  const configured = configuredUrl.trim()
  if (configured !== '') {
    const url = parsed(configured)
    return (url && hostRule(url.origin, url.hostname, language, hosts)) ?? configured
  }
  const assets = assetsHost ? parsed(assetsHost) : null
  const origin = assets ? assets.origin : `https://${hosts.test}`
  const hostname = assets ? assets.hostname : hosts.test
  return hostRule(origin, hostname, language, hosts) ?? foreignForm(origin, language)
}
