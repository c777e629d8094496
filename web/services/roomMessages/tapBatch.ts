// The member ids of a tap batch (the string form of rc).

import { ROOM_CAPACITY, TAP_BATCH_MAX_LENGTH } from './limits'
import { readRoomId } from './valueRules'

/**
 * The ids of a tap batch "3|4|…": kept when above 0, duplicates dropped, in
 * order, at most `limit` of them (`capped` when a further valid id followed).
 * A batch longer than `TAP_BATCH_MAX_LENGTH` is read to its last separator
 * within that length (`capped` too): refused parts cost no more than kept ones.
 */
export function tapBatchIds(input: string, limit = ROOM_CAPACITY): number[] & { capped?: boolean } {
  const ids: number[] & { capped?: boolean } = []
  const seen = new Set<number>()
  let text = input
  if (input.length > TAP_BATCH_MAX_LENGTH) {
    ids.capped = true
    text = input.slice(0, Math.max(0, input.lastIndexOf('|', TAP_BATCH_MAX_LENGTH)))
  }
  let start = 0
  while (start <= text.length) {
    const end = text.indexOf('|', start)
    const part = text.slice(start, end === -1 ? text.length : end).trim()
    start = end === -1 ? text.length + 1 : end + 1
    const id = part === '' ? 0 : readRoomId(part)
    if (!(id > 0) || seen.has(id)) continue
    if (ids.length >= limit) {
      ids.capped = true
      break
    }
    seen.add(id)
    ids.push(id)
  }
  return ids
}
