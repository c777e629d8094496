// The tolerant value rules of the room's pushes: what an id, an asset id, a
// flag or a nickname reads as, whatever type the field arrived in.

import { NICKNAME_READ_LENGTH, ROOM_NICKNAME_MAX_LENGTH } from './limits'
import type { DesktopState } from './types'

export const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

export function readRoomId(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : 0
  if (typeof value === 'string' && value !== '') {
    const number = Number(value)
    return Number.isFinite(number) ? number : 0
  }
  return 0
}

export function readPositiveAssetId(value: unknown): number {
  if (typeof value === 'number') return Number.isFinite(value) && value > 0 ? value : 0
  if (typeof value !== 'string') return 0
  const text = value.trim()
  const number = Number(text)
  return text !== '' && Number.isFinite(number) && number > 0 && String(number) === text ? number : 0
}

export function isEmptyAccessory(value: unknown): boolean {
  if (value === undefined || value === null) return true
  if (typeof value === 'string' && value.trim() === '') return true
  try {
    return Number(value) === 0
  } catch {
    return false // an object of a push whose key "toString" is data has no number
  }
}

export const readFlag = (value: unknown): boolean => value === 1 || value === true

export function desktopStateOf(action: unknown): DesktopState {
  return action === 2 ? 'left' : action === 3 ? 'right' : 'idle'
}

export const trimmedText = (value: unknown): string => (typeof value === 'string' ? value.trim() : '')

/**
 * A nickname of a push, trimmed and cut to its length (whole characters).
 * Only its first few hundred code units are looked at, however long it is.
 */
export function nicknameOf(value: unknown): { text: string; cut: boolean } {
  if (typeof value !== 'string') return { text: '', cut: false }
  const read = value.length > NICKNAME_READ_LENGTH
  const text = (read ? value.slice(0, NICKNAME_READ_LENGTH) : value).trim()
  let kept = 0
  let end = 0
  while (end < text.length && kept < ROOM_NICKNAME_MAX_LENGTH) {
    end += text.codePointAt(end)! > 0xffff ? 2 : 1
    kept += 1
  }
  if (!read && end >= text.length) return { text, cut: false }
  return { text: text.slice(0, end).trim(), cut: true }
}
