// The pushes that end a stay: a forced disconnect (fd) and the dismissal of a
// room (rs).

import type { RoomMode } from './types'
import { isObject, trimmedText } from './valueRules'

export function decodeForcedDisconnectCode(payload: unknown): number {
  if (!isObject(payload)) return 0
  const code = typeof payload.c === 'number' || typeof payload.c === 'string' ? Number(payload.c) : NaN
  return Number.isFinite(code) && !(typeof payload.c === 'string' && payload.c.trim() === '') ? code : 0
}

/** Whether an rs push names the user's room (an empty side matches). */
export function dismissalCounts(payload: unknown, mode: RoomMode, userRoom: string): boolean {
  const pushed = isObject(payload) ? trimmedText(payload.r) || (typeof payload.r === 'number' ? String(payload.r) : '') : ''
  if (mode === 'idle' && userRoom === '') return false
  return pushed === '' || userRoom === '' || pushed === userRoom
}
