// The room's desktop data (the acknowledgement and the push of rd): the looks
// of the members already in the list, in any of the shapes it arrives in.

import { isOwn, type RoomContext } from './context'
import { ROOM_CAPACITY } from './limits'
import { appearanceFromItem, memberKey, readMemberItem, unlessSame, type MemberItem } from './memberEntries'
import type { MemberListResult, RoomEffect, RoomMember } from './types'
import { isObject } from './valueRules'

/** The list of member items in any of the shapes desktop data arrives in, null when it has none. */
function desktopDataList(data: unknown): unknown[] | null {
  if (Array.isArray(data)) return data
  if (!isObject(data)) return null
  if (Array.isArray(data.d)) return data.d
  if (Array.isArray(data.l)) return [data]
  const code = data.c
  if ((code === 0 || code === 200 || code === '0' || code === '200') && data.d !== undefined) return [data.d]
  return null
}

/**
 * Flattens room desktop data into member items (nested lists walked without
 * recursion); at most `limit` items are read, and `capped` tells when more
 * would have followed.
 */
export function flattenDesktopItems(data: unknown, limit = ROOM_CAPACITY): MemberItem[] & { capped?: boolean } {
  const list = desktopDataList(data)
  const items: MemberItem[] & { capped?: boolean } = []
  if (list === null) return items
  const stack: Array<{ list: unknown[]; at: number }> = [{ list, at: 0 }]
  const take = (raw: Record<string, unknown>) => {
    if (items.length >= limit) items.capped = true
    else items.push(readMemberItem(raw))
  }
  while (stack.length > 0 && !items.capped) {
    const top = stack[stack.length - 1]!
    if (top.at >= top.list.length) {
      stack.pop()
      continue
    }
    const value = top.list[top.at++]
    if (Array.isArray(value)) stack.push({ list: value, at: 0 })
    else if (isObject(value) && Array.isArray(value.l)) {
      for (const inner of value.l) {
        if (isObject(inner) && 'a' in inner) take(inner)
        if (items.capped) break
      }
    } else if (isObject(value) && 'a' in value && ('b' in value || 'c' in value)) take(value)
  }
  return items
}

export function applyDesktopData(members: readonly RoomMember[], participants: readonly string[], data: unknown, ctx: RoomContext): MemberListResult {
  const next = [...members]
  const index = new Map(next.map((entry, at) => [entry.id, at]))
  const wasVisible = new Map(next.map((entry) => [entry.id, entry.dockVisible]))
  const items = flattenDesktopItems(data)
  let capped = items.capped === true
  for (const item of items) {
    const at = index.get(item.a)
    if (at === undefined) continue
    if (item.cut) capped = true
    const entry = next[at]!
    const updated: RoomMember = { ...entry, ...appearanceFromItem(entry, item, ctx) }
    if (item.n !== '') updated.nickname = item.n
    updated.dockVisible = !isOwn(entry.id, ctx) && entry.online
    next[at] = unlessSame(entry, updated)
  }
  const effects: RoomEffect[] = next
    .filter((entry) => !isOwn(entry.id, ctx) && entry.dockVisible && wasVisible.get(entry.id) === false)
    .map((entry) => ({ kind: 'join', id: memberKey(entry.id), reason: 'snapshot' }))
  return { members: next, participants: [...participants], effects, capped }
}
