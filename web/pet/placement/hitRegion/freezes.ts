// The regions of a dragged or gliding pet held still: one grid-widened
// rectangle that covers it, moved at most once an animation frame and sent
// without touching the native input overlay. The own pet and a room
// member's pet each have one.

import { pad, sameRect, shift, union, widenToGrid } from './geometry'
import { currentPetScale, measureElement, paddedOwnPet, ROOM_DRAG_PAD, roomMemberId } from './parts'
import { requestSync } from './queue'
import { nextFrame, type Freeze, type HitRegionSync } from './regionSync'

function follow(sync: HitRegionSync, freeze: Freeze | null, dx: number, dy: number): void {
  if (!freeze) return
  freeze.offset = { dx, dy }
  if (freeze.frame !== null) return
  freeze.frame = nextFrame(() => {
    freeze.frame = null
    const next = widenToGrid(shift(freeze.base, freeze.offset.dx, freeze.offset.dy))
    if (sameRect(next, freeze.frozen)) return
    freeze.frozen = next
    void requestSync(sync, { updateNativeInput: false })
  })
}

function stop(freeze: Freeze | null): void {
  if (freeze?.frame != null) cancelAnimationFrame(freeze.frame)
}

const still = (base: Freeze['base'], frozen: Freeze['frozen']): Freeze => ({ base, frozen, offset: { dx: 0, dy: 0 }, frame: null })

export function beginOwnDragFreeze(sync: HitRegionSync): void {
  const dock = sync.options.petDockRef.value
  const base = dock ? paddedOwnPet(dock, currentPetScale()) : null
  stop(sync.own)
  sync.own = base ? still(base, widenToGrid(base)) : null
}

export function followOwnDrag(sync: HitRegionSync, dx: number, dy: number): void {
  follow(sync, sync.own, dx, dy)
}

export function endOwnDragFreeze(sync: HitRegionSync): void {
  stop(sync.own)
  sync.own = null
}

/** The glide to the snapped place: the path from here to `dx`, `dy` away. */
export function beginOwnSnapFreeze(sync: HitRegionSync, dx: number, dy: number): void {
  const dock = sync.options.petDockRef.value
  const here = dock ? paddedOwnPet(dock, currentPetScale()) : null
  if (!here) return
  const path = union([here, shift(here, dx, dy)])
  stop(sync.own)
  if (path) sync.own = still(here, widenToGrid(path))
}

export function beginMemberDragFreeze(sync: HitRegionSync, element: Element): void {
  const r = measureElement(element)
  stop(sync.member)
  if (!r) {
    sync.member = null
    return
  }
  const base = pad(r, ROOM_DRAG_PAD, ROOM_DRAG_PAD, ROOM_DRAG_PAD, ROOM_DRAG_PAD)
  sync.member = { element, memberId: roomMemberId(element), ...still(base, widenToGrid(base)) }
}

export function followMemberDrag(sync: HitRegionSync, dx: number, dy: number): void {
  follow(sync, sync.member, dx, dy)
}

export function endMemberDragFreeze(sync: HitRegionSync): void {
  stop(sync.member)
  sync.member = null
}

/** The member's glide from where the drag left it to `dx`, `dy` further. */
export function beginMemberSnapFreeze(sync: HitRegionSync, dx: number, dy: number): void {
  const member = sync.member
  if (!member) return
  const from = shift(member.base, member.offset.dx, member.offset.dy)
  const path = union([from, shift(from, dx, dy)])
  stop(member)
  if (path) sync.member = { ...member, frozen: widenToGrid(path), frame: null }
}
