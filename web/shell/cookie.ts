// Cookies of the pages all carry the product prefix. Values are stored and
// read as given (neither encoded nor decoded): the callers write plain tokens.

export const COOKIE_PREFIX = 'fendral_'

const DAY_MS = 86_400_000

/** Anything with a `cookie` text like `document` (tests pass their own). */
export interface CookieJar {
  cookie: string
}

function pageJar(): CookieJar | null {
  return typeof document === 'undefined' ? null : document
}

/** The value of the cookie "fendral_<name>", or null. */
export function getCookie(name: string, jar: CookieJar | null = pageJar()): string | null {
  if (!jar) return null
  const head = `${COOKIE_PREFIX}${name}=`
  for (const part of jar.cookie.split(';')) {
    const entry = part.replace(/^\s+/, '')
    if (entry.startsWith(head)) return entry.slice(head.length)
  }
  return null
}

/** Writes "fendral_<name>" for `days` days; days -1 with an empty value deletes it. */
export function setCookie(name: string, value: string, days: number, jar: CookieJar | null = pageJar(), now = Date.now()): void {
  if (!jar) return
  const expires = new Date(now + days * DAY_MS).toUTCString()
  jar.cookie = `${COOKIE_PREFIX}${name}=${value}; expires=${expires}; path=/; SameSite=None; Secure`
}
