// An appearance change of one member (the third form of rc): the new look,
// what of it changed for the page to redraw, and a newcomer's entry.

import { accessoryOffsets, partNameOf, roleNameOf } from './assetNames'
import { isOwn, type RoomContext } from './context'
import { indexOf, memberFromItem, memberKey, type MemberItem } from './memberEntries'
import type { RoomDesktopChange, RoomEffect, RoomMember } from './types'
import { desktopStateOf } from './valueRules'

export function applyAppearanceChange(next: RoomMember[], item: MemberItem, ctx: RoomContext, effects: RoomEffect[]): void {
  const own = isOwn(item.a, ctx)
  const role = roleNameOf(item.b, ctx)
  const part = partNameOf(item.c, ctx)
  const state = item.d.trim()
  const at = indexOf(next, item.a)
  let entry: RoomMember
  let flags: Pick<RoomDesktopChange, 'roleIdChanged' | 'partIdChanged' | 'partOffsetChanged' | 'desktopStateChanged'>
  let wasOfflineOrNew: boolean
  if (at >= 0) {
    const before = next[at]!
    wasOfflineOrNew = !before.online
    entry = { ...before, online: true }
    if (item.n !== '') entry.nickname = item.n
    const roleIdChanged = role !== '' && role !== (before.roleId ?? '')
    const partIdChanged = item.c <= 0 ? (before.partId ?? '') !== '' : part !== '' && part !== before.partId
    const offsets =
      roleIdChanged || partIdChanged ? accessoryOffsets(before, item.c, item.b, ctx) : { x: before.partOffsetX, y: before.partOffsetY }
    const partOffsetChanged = offsets.x !== before.partOffsetX || offsets.y !== before.partOffsetY
    const desktopStateChanged = (state === 'idle' || state === 'left' || state === 'right') && state !== desktopStateOf(before.action)
    flags = { roleIdChanged, partIdChanged, partOffsetChanged, desktopStateChanged }
    if (roleIdChanged || partIdChanged || partOffsetChanged) {
      if (roleIdChanged) entry.roleId = role
      if (item.b > 0) entry.characterAssetId = item.b
      if (partIdChanged) entry.partId = item.c <= 0 ? null : part
      if (partOffsetChanged) {
        entry.partOffsetX = offsets.x
        entry.partOffsetY = offsets.y
      }
      if (roleIdChanged) entry.dockVisible = own ? false : before.dockVisible || !before.roleId ? true : before.dockVisible
    }
    if (!before.online && !own && entry.roleId) entry.dockVisible = true
    next[at] = entry
  } else {
    wasOfflineOrNew = true
    entry = memberFromItem(item, item.n !== '' ? item.n : ctx.defaultNickname, ctx)
    flags = {
      roleIdChanged: true,
      partIdChanged: entry.partId !== null,
      partOffsetChanged: entry.partOffsetX !== 0 || entry.partOffsetY !== 0,
      desktopStateChanged: state === 'left' || state === 'right',
    }
    next.push(entry)
  }
  if (wasOfflineOrNew && !own && entry.dockVisible) effects.push({ kind: 'join', id: memberKey(item.a), reason: 'reconnect' })
  if (flags.roleIdChanged || flags.partIdChanged || flags.partOffsetChanged || flags.desktopStateChanged) {
    effects.push({
      kind: 'desktop',
      change: {
        memberId: item.a,
        roleId: flags.roleIdChanged ? (entry.roleId ?? '') : '',
        partId: flags.partIdChanged ? (entry.partId ?? '') : '',
        partOffsetX: entry.partOffsetX,
        partOffsetY: entry.partOffsetY,
        desktopState: state,
        ...flags,
      },
    })
  }
}
