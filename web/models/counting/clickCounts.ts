// Click counts as the pages hold them: whole numbers in JavaScript numbers,
// safe up to 2^53 - 1. A count above that is frozen: no arithmetic is done
// with it and the server's value is shown as it is.

import { APP_REGION } from '../../shell/buildConstants'

export const MAX_SAFE_CLICK_COUNT = Number.MAX_SAFE_INTEGER
export const MAX_DISPLAY_CLICK_COUNT_MAIN = 99_999_999
export const MAX_DISPLAY_CLICK_COUNT_SETTINGS = 99_999_999_999_999

/** The build environment whose counts this build keeps. */
export const CLICK_BUILD_ENVIRONMENT = 'global-prod'

/** A tag part: trimmed, lower case, runs of other characters than a-z, 0-9, "_" and "-" as one "-". */
export function normalizeClickCacheEnvironmentPart(value: unknown, fallback: string): string {
  const text = String(value ?? '')
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9_-]+/g, '-')
  return text === '' ? fallback : text
}

/** Names and guards the statistics files of this build ("global-global-prod"). */
export const CLICK_CACHE_ENVIRONMENT = `${APP_REGION.toLowerCase()}-${normalizeClickCacheEnvironmentPart(CLICK_BUILD_ENVIRONMENT, 'unknown')}`

/** A whole number ≥ 0 (possibly above 2^53 - 1); anything unreadable is 0. */
export function parseClickCount(value: unknown): number {
  if (value === null || value === undefined) return 0
  const number = Math.max(0, Math.floor(Number(value)))
  return Number.isFinite(number) ? number : 0
}

export function isFrozenClickCount(value: number): boolean {
  return Number.isFinite(value) && value > MAX_SAFE_CLICK_COUNT
}

export function parseSafeClickCount(value: unknown): number {
  const count = parseClickCount(value)
  return isFrozenClickCount(count) ? MAX_SAFE_CLICK_COUNT : count
}

export function clampClickCountSum(value: number): number {
  if (!Number.isFinite(value)) return 0
  return Math.min(Math.max(0, value), MAX_SAFE_CLICK_COUNT)
}

/** The count, or the cap followed by "+" above it. */
export function formatDisplayClickCount(value: unknown, cap: number): string | number {
  const count = parseClickCount(value)
  return count > cap ? `${cap}+` : count
}

export function normalizeClickAccountCuid(value: unknown): string {
  return value === null || value === undefined ? '' : String(value).trim()
}
