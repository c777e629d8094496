// The page's storage as the library uses it: local storage (probed once per
// use, every failure printed and survived) and plain cookies of its own.

import { logStorageError } from './logger'

const PROBE_KEY = '__fendraldatasupport__'
const PROBE_VALUE = 'testIsSupportStorage'
const COOKIE_DAYS = 73_000
const DAY_MS = 86_400_000

function pageLocalStorage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage
  } catch (error) {
    logStorageError(error)
    return null
  }
}

/** Whether a value written to local storage reads back unchanged. */
export function isLocalStorageSupported(): boolean {
  const storage = pageLocalStorage()
  if (!storage) return false
  try {
    storage.setItem(PROBE_KEY, PROBE_VALUE)
    const works = storage.getItem(PROBE_KEY) === PROBE_VALUE
    storage.removeItem(PROBE_KEY)
    return works
  } catch {
    return false
  }
}

export function readLocal(key: string): string | null {
  try {
    return pageLocalStorage()?.getItem(key) ?? null
  } catch (error) {
    logStorageError(error)
    return null
  }
}

export function writeLocal(key: string, value: string): void {
  try {
    pageLocalStorage()?.setItem(key, value)
  } catch (error) {
    logStorageError(error)
  }
}

export function removeLocal(key: string): void {
  try {
    pageLocalStorage()?.removeItem(key)
  } catch (error) {
    logStorageError(error)
  }
}

function pageHostname(): string {
  try {
    return typeof location === 'undefined' ? '' : location.hostname
  } catch {
    return ''
  }
}

function isIpAddress(host: string): boolean {
  return /^\d{1,3}(\.\d{1,3}){3}$/.test(host) || host.includes(':')
}

/** The registrable domain of a host name ("example.com" of "a.b.example.com"), "" when none is known. */
export function registrableDomain(host: string = pageHostname()): string {
  const name = host.replace(/^\[|\]$/g, '').toLowerCase()
  if (name === '' || isIpAddress(name)) return ''
  const labels = name.split('.').filter((label) => label !== '')
  if (labels.length < 2) return ''
  return labels.slice(-2).join('.')
}

/** The part of the host before its registrable domain, "" when it has none. */
export function subDomain(host: string = pageHostname()): string {
  const domain = registrableDomain(host)
  if (domain === '') return ''
  const name = host.toLowerCase()
  return name === domain ? '' : name.slice(0, name.length - domain.length - 1)
}

function pageDocument(): Document | null {
  return typeof document === 'undefined' ? null : document
}

export function readCookie(name: string): string | null {
  const doc = pageDocument()
  if (!doc) return null
  try {
    const head = `${name}=`
    for (const part of doc.cookie.split(';')) {
      const entry = part.trim()
      if (entry.startsWith(head)) return decodeURIComponent(entry.slice(head.length))
    }
  } catch {
    // An unreadable or undecodable cookie counts as none.
  }
  return null
}

function cookieDomain(crossSubDomain: boolean): string {
  if (!crossSubDomain) return ''
  const domain = registrableDomain()
  return domain ? `; domain=.${domain}` : ''
}

export function writeCookie(name: string, value: string, crossSubDomain: boolean, days = COOKIE_DAYS): void {
  const doc = pageDocument()
  if (!doc) return
  try {
    const expires = new Date(Date.now() + days * DAY_MS).toUTCString()
    doc.cookie = `${name}=${encodeURIComponent(value)}; expires=${expires}; path=/${cookieDomain(crossSubDomain)}`
  } catch {
    // A page without cookies keeps the state in memory.
  }
}

export function removeCookie(name: string, crossSubDomain: boolean): void {
  writeCookie(name, '', crossSubDomain, -1)
}

/** A JSON object text as an object; anything else null. */
export function parseJsonObject(text: string | null): Record<string, unknown> | null {
  if (text === null) return null
  try {
    const value: unknown = JSON.parse(text)
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null
  } catch {
    return null
  }
}

/** A JSON array text as an array; anything else null. */
export function parseJsonArray(text: string | null): unknown[] | null {
  if (text === null) return null
  try {
    const value: unknown = JSON.parse(text)
    return Array.isArray(value) ? value : null
  } catch {
    return null
  }
}
