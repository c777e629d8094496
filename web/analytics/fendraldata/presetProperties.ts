// Properties collected for every event: operating system and browser from the
// user-agent text, screen, language, utm parameters of the page address; and
// the page properties of the page events.

import { LIB_VERSION, MAX_REFERRER_STRING_LENGTH } from './config'
import type { Logger } from './logger'

export const UTM_TYPES = ['utm_source', 'utm_medium', 'utm_campaign', 'utm_content', 'utm_term'] as const

export function detectOs(userAgent: string): string {
  const ua = userAgent
  if (/Windows/i.test(ua)) return /Phone/.test(ua) || /WPDesktop/.test(ua) ? 'Windows Phone' : 'Windows'
  if (/(iPhone|iPad|iPod)/.test(ua)) return 'iOS'
  if (/Android/.test(ua)) return 'Android'
  if (/(BlackBerry|PlayBook|BB10)/i.test(ua)) return 'BlackBerry'
  if (/Mac/i.test(ua)) return 'Mac OS X'
  if (/Linux/.test(ua)) return 'Linux'
  if (/CrOS/.test(ua)) return 'Chrome OS'
  if (/Harmony/i.test(ua)) return 'HarmonyOS OS'
  return ''
}

interface BrowserMarker {
  markers: string[]
  type: string
  /** The version run after the marker found; the default is digits and points after marker + "/". */
  version?: (ua: string, marker: string) => string
}

function firstMatch(ua: string, pattern: RegExp): string {
  return pattern.exec(ua)?.[1] ?? ''
}

function escape(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')
}

const slashVersion = (ua: string, marker: string) => firstMatch(ua, new RegExp(`${escape(marker)}\\/([\\d.]+)`))

const BROWSERS: BrowserMarker[] = [
  { markers: ['baidubrowser', 'bidubrowser'], type: 'baidu' },
  { markers: ['edga', 'edgios'], type: 'edge' },
  { markers: ['liebaofast'], type: 'liebao' },
  { markers: ['sogoumobilebrowser'], type: 'sogou' },
  { markers: ['lbbrowser'], type: 'liebao' },
  { markers: ['crios'], type: 'chrome' },
  { markers: ['qihoobrowser'], type: '360' },
  { markers: ['mxios'], type: 'maxthon' },
  { markers: ['fxios'], type: 'firefox', version: (ua) => firstMatch(ua, /fxios\/([\w.]+)/) },
  { markers: ['edge'], type: 'edge' },
  { markers: ['metasr'], type: 'sogou', version: (ua) => firstMatch(ua, /metasr ([\d.]+)/) },
  { markers: ['micromessenger'], type: 'micromessenger' },
  { markers: ['mqqbrowser', 'qqbrowserlite', 'tencenttraveler', 'qqbrowser'], type: 'qq' },
  { markers: ['maxthon'], type: 'maxthon' },
  { markers: ['ubrowser', 'ucbrowser'], type: 'uc' },
  { markers: ['firefox'], type: 'firefox' },
  { markers: ['opera', 'opr'], type: 'opera' },
  { markers: ['chrome'], type: 'chrome' },
  { markers: ['safari'], type: 'safari', version: (ua) => firstMatch(ua, /version\/([\d.]+)/) },
  {
    markers: ['trident', 'msie'],
    type: 'ie',
    version: (ua) => {
      const trident = firstMatch(ua, /trident\/([\d.]+)/)
      if (trident !== '') return String(parseInt(trident, 10) + 4)
      return firstMatch(ua, /msie ([\d.]+)/)
    },
  },
]

export interface BrowserInfo {
  type: string
  /** Absent when no browser type matches. */
  version?: string
}

export function detectBrowser(userAgent: unknown, logger?: Logger): BrowserInfo {
  const found: BrowserInfo = { type: '' }
  try {
    const ua = String(userAgent).toLowerCase()
    for (const browser of BROWSERS) {
      const marker = browser.markers.find((m) => ua.includes(m))
      if (marker === undefined) continue
      found.type = browser.type
      found.version = (browser.version ?? slashVersion)(ua, marker)
      return found
    }
  } catch (error) {
    logger?.warn('getting browser info failed due to ', error)
  }
  return found
}

function safeDecode(text: string): string {
  try {
    return decodeURIComponent(text)
  } catch {
    return text
  }
}

/** A query parameter of an address: after "?" or "&", up to "&" or "#", decoded; "" when absent. */
export function queryParameter(address: string, name: string): string {
  const decoded = safeDecode(address)
  const pattern = new RegExp(`[?&]${escape(name)}=([^&#]*)`)
  const match = pattern.exec(decoded)
  return match ? safeDecode(match[1] ?? '') : ''
}

export function utmText(address: string): string {
  const utm: Record<string, string> = {}
  for (const name of UTM_TYPES) {
    const value = queryParameter(address, name)
    if (value !== '') utm[name] = value
  }
  return JSON.stringify(utm)
}

export interface PageEnvironment {
  userAgent: unknown
  language: unknown
  screenWidth: number
  screenHeight: number
  href: string
}

export function pageEnvironment(): PageEnvironment {
  const nav = typeof navigator === 'undefined' ? undefined : navigator
  const scr = typeof screen === 'undefined' ? undefined : screen
  return {
    userAgent: nav?.userAgent,
    language: nav?.language,
    screenWidth: Number(scr?.width ?? 0),
    screenHeight: Number(scr?.height ?? 0),
    href: typeof location === 'undefined' ? '' : location.href,
  }
}

export const PRESET_KEYS = [
  '#os',
  '#lib_version',
  '#lib',
  '#screen_height',
  '#screen_width',
  '#browser',
  '#browser_version',
  '#system_language',
  '#ua',
  '#utm',
] as const

/** The preset properties in table order, less the disabled ones. */
export function presetProperties(env: PageEnvironment, disabled: readonly string[] = [], logger?: Logger): Record<string, unknown> {
  const ua = typeof env.userAgent === 'string' ? env.userAgent : ''
  const browser = detectBrowser(env.userAgent, logger)
  const all: Record<string, unknown> = {
    '#os': detectOs(ua),
    '#lib_version': LIB_VERSION,
    '#lib': 'js',
    '#screen_height': env.screenHeight,
    '#screen_width': env.screenWidth,
    '#browser': browser.type,
    '#browser_version': browser.version,
    '#system_language': typeof env.language === 'string' ? env.language : 'Value exception',
    '#ua': typeof env.userAgent === 'string' ? env.userAgent.toLowerCase() : 'Value exception',
    '#utm': utmText(env.href),
  }
  const result: Record<string, unknown> = {}
  for (const key of PRESET_KEYS) {
    if (disabled.includes(key) || all[key] === undefined) continue
    result[key] = all[key]
  }
  return result
}

function hostOf(address: string): string {
  try {
    return new URL(address).hostname
  } catch {
    return ''
  }
}

/** "#referrer", "#referrer_host", "#url", "#url_path", "#title"; without a disable list only non-empty texts. */
export function pageProperties(disabled: readonly string[] = []): Record<string, unknown> {
  const doc = typeof document === 'undefined' ? undefined : document
  const raw: unknown = doc?.referrer
  const referrer =
    typeof raw === 'string' ? raw.slice(0, MAX_REFERRER_STRING_LENGTH) : `referrer exception${String(raw)}`
  const all: Record<string, unknown> = {
    '#referrer': referrer,
    '#referrer_host': typeof raw === 'string' ? hostOf(raw) : '',
    '#url': typeof location === 'undefined' ? '' : location.href,
    '#url_path': typeof location === 'undefined' ? '' : location.pathname,
    '#title': doc?.title ?? '',
  }
  const result: Record<string, unknown> = {}
  for (const [key, value] of Object.entries(all)) {
    if (disabled.length > 0) {
      if (!disabled.includes(key)) result[key] = value
    } else if (typeof value === 'string' && value !== '') {
      result[key] = value
    }
  }
  return result
}
