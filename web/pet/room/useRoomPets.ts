// The room members' pets beside the own pet: their slots, frames and
// bubbles, the drag started by the pointer routing, the hover fade, the
// user's hide toggle and the blink wave. The room channel owns the member
// list; this owns each member pet's place and looks on the page.

import { computed, nextTick, reactive, ref, shallowReactive, type Ref } from 'vue'
import type { RoomDesktopChange, RoomMember } from '../../services/roomMessages'
import {
  DENSE_GRID_FROM,
  GRID_CELL,
  blinkWave,
  clampRoomPetPosition,
  findRoomPetSlot,
  findRoomPetSlots,
  roomPetGrid,
  scaledBox,
  type Box,
  type Insets,
  type Point,
  type Viewport,
} from './roomPetGeometry'

export const BUBBLE_LIFE_MS = 950
/** The most emote bubbles one member's pet shows at once: a new one pushes out the oldest. */
export const MEMBER_BUBBLE_LIMIT = 3
export const PAW_FRAME_MS = 220
export const HOVER_DWELL_MS = 300
export const SNAP_CLEAR_MS = 360
export const PLACEMENT_SAVE_AFTER_SNAP_MS = 380
export const BLINK_MS = 250
export const MOVE_THRESHOLD_PX = 0.5
export const SNAP_TRANSITION = 'top 0.34s cubic-bezier(0.22, 1.15, 0.36, 1)'
/** Region syncs asked for by the room wait this long: each one reshapes the window natively. */
export const REGION_SYNC_WINDOW_MS = 100

export interface EmoteBubble {
  id: number
  dockId: string
  src: string
  offsetX: number
  offsetY: number
}

export interface RoomPetView {
  left: number
  top: number
  action: number
  faceAction: number
  emotionBubbles: EmoteBubble[]
}

export interface RoomPetsOptions {
  members: Ref<RoomMember[]>
  ownId(): number
  petScale(): number
  onlyShowSelf(): boolean
  hoverAutoHide(): boolean
  dragDisabled(): boolean
  ownPetVisible(): boolean
  ownDragging(): boolean
  locked(): boolean
  layoutReady(): boolean
  /** The own pet's main box and its 200 x 211 column, in page pixels. */
  ownBoxes(): { main: Box | null; wrap: Box | null }
  insets(): Insets
  viewport(): Viewport
  /** Converts a screen point of the pointer to page pixels. */
  toPage(x: number, y: number): { x: number; y: number }
  emoteUrl(name: string): string
  /** Whether a member's emote may be shown: the appearance catalogue, once loaded, knows the name as an emote. */
  knowsEmote(name: string): boolean
  nextBubbleOffset(): { offsetX: number; offsetY: number }
  syncHitRegions(): void
  setSwallowMouse(enabled: boolean): void
  schedulePlacementSave(): void
  /** A drag began (true) or ended (false): the panel's pushes wait for its end, which sends one. */
  setRoomPetDragging(active: boolean): void
}

type Timer = ReturnType<typeof setTimeout>

export function useRoomPets(options: RoomPetsOptions) {
  // Views are replaced whole, never changed in place: no proxy per view is needed.
  const views = shallowReactive(new Map<number, RoomPetView>())
  const positioned = reactive(new Set<number>())
  const autoSlotted = new Set<number>()
  const userHidden = reactive(new Set<number>())
  const pawSide = new Map<number, 'left' | 'right'>()
  const actionTimers = new Map<number, Timer>()
  const blinkTimers = new Map<number, Timer[]>()
  const bubbleTimers = new Map<number, Timer>()
  const hovered = ref<number | null>(null)
  let hoverCandidate: number | null = null
  let hoverTimer: Timer | null = null
  let lastPointer: { x: number; y: number } | null = null
  const dragging = ref<{ id: number; element: HTMLElement | null; start: Point; pointer: { x: number; y: number }; delta: Point } | null>(null)
  const snapping = ref<number | null>(null)
  let placeDeferred = false
  // A burst of joins, leaves and looks asks for many placements and region
  // syncs: placements run at most once an animation frame, after the render;
  // region syncs at most once a short window, in the frame after it.
  let placeQueued = false
  let syncQueued = false
  let frame: number | null = null
  let syncWindow: Timer | null = null
  let blinkTick = 0
  let bubbleId = 0

  const ownId = () => options.ownId()
  const memberOf = (id: number) => options.members.value.find((entry) => entry.id === id) ?? null
  const desktopPets = computed(() =>
    options.members.value.filter((entry) => entry.dockVisible && entry.online && !!entry.roleId && entry.id !== ownId()),
  )
  const isDesktopPet = (id: number) => desktopPets.value.some((entry) => entry.id === id)
  const isHidden = (id: number) => (options.onlyShowSelf() && id !== ownId()) || userHidden.has(id)

  function viewOf(id: number): RoomPetView {
    const existing = views.get(id)
    if (existing) return existing
    const member = memberOf(id)
    const view = { left: member?.left ?? 0, top: member?.top ?? 0, action: member?.action ?? 1, faceAction: member?.faceAction ?? 1, emotionBubbles: [] }
    views.set(id, view)
    return view
  }

  function setView(id: number, change: Partial<RoomPetView>): void {
    views.set(id, { ...viewOf(id), ...change })
    const member = memberOf(id)
    if (!member) return
    if (change.left !== undefined) member.left = change.left
    if (change.top !== undefined) member.top = change.top
    if (change.action !== undefined) member.action = change.action
    if (change.faceAction !== undefined) member.faceAction = change.faceAction
  }

  // ---- slots ----
  const scale = () => options.petScale() / 100

  function fallbackSlot(n: number): Point {
    const { main, wrap } = options.ownBoxes()
    const k = wrap && wrap.width > 0 ? wrap.width / 200 : 1
    return { left: (wrap?.left ?? 0) + (GRID_CELL + n * GRID_CELL) * k, top: main?.top ?? wrap?.top ?? 0 }
  }

  function occupiedBoxes(): Box[] {
    const boxes: Box[] = []
    const { main } = options.ownBoxes()
    if (main && main.width > 0 && main.height > 0) boxes.push(main)
    for (const pet of desktopPets.value) {
      if (!positioned.has(pet.id) || autoSlotted.has(pet.id) || isHidden(pet.id)) continue
      const view = viewOf(pet.id)
      boxes.push(scaledBox(view, scale()))
    }
    return boxes
  }

  /** The slots of every desktop pet in order, found in one pass. */
  function roomPetSlots(): Point[] {
    const count = desktopPets.value.length
    if (count >= DENSE_GRID_FROM) return Array.from({ length: count }, (_, n) => roomPetGrid(n, count, options.viewport(), options.insets()))
    const found = findRoomPetSlots(count, scale(), options.viewport(), options.insets(), occupiedBoxes())
    return found.map((slot, n) => slot ?? fallbackSlot(n))
  }

  const clampIn = (point: Point) => clampRoomPetPosition(point, scale(), options.viewport(), options.insets())

  function reslotRoomPets(): void {
    if (dragging.value) return
    const slots = roomPetSlots()
    desktopPets.value.forEach((pet, n) => {
      if (!autoSlotted.has(pet.id) || !positioned.has(pet.id)) return
      const slot = clampIn(slots[n]!)
      const view = viewOf(pet.id)
      if (Math.abs(slot.left - view.left) > 0.1 || Math.abs(slot.top - view.top) > 0.1) setView(pet.id, slot)
    })
  }

  async function runFrame(): Promise<void> {
    frame = null
    await nextTick()
    if (placeQueued) {
      placeQueued = false
      placeNow()
      await nextTick()
    }
    if (syncQueued) {
      syncQueued = false
      requestRegionSync()
    }
  }

  function requestRegionSync(): void {
    if (syncWindow !== null) return
    syncWindow = setTimeout(() => {
      requestAnimationFrame(() => {
        syncWindow = null
        options.syncHitRegions()
      })
    }, REGION_SYNC_WINDOW_MS)
  }

  function requestFrame(): void {
    if (frame === null) frame = requestAnimationFrame(() => void runFrame())
  }

  /** One hit-region sync soon, however often it is asked for meanwhile. */
  function syncHitRegions(): void {
    syncQueued = true
    requestFrame()
  }

  /** Places the members in the next frame, after the render; asks beforehand fold into one pass. */
  function placeRoomPets(): void {
    placeQueued = true
    requestFrame()
  }

  function placeNow(): void {
    if (!options.layoutReady()) return
    if (dragging.value) {
      placeDeferred = true
      return
    }
    let slots: Point[] | null = null
    desktopPets.value.forEach((pet, n) => {
      const view = viewOf(pet.id)
      if (!positioned.has(pet.id) && view.left === 0 && view.top === 0) {
        slots ??= roomPetSlots()
        setView(pet.id, slots[n]!)
        autoSlotted.add(pet.id)
      }
      if (!positioned.has(pet.id)) {
        setView(pet.id, clampIn(viewOf(pet.id)))
        positioned.add(pet.id)
      }
    })
    reslotRoomPets()
    syncQueued = true
  }

  // ---- members arriving and leaving ----
  function showRoomPet(memberId: string, kind: 'joined' | 'reconnect' | 'snapshot'): void {
    const id = Number(memberId)
    if (!(id > 0) || !options.ownBoxes().wrap) return
    if (kind === 'joined') {
      positioned.delete(id)
      autoSlotted.delete(id)
    }
    const member = memberOf(id)
    if (!member || !member.online) return
    if (positioned.has(id) && isDesktopPet(id)) {
      syncHitRegions()
      return
    }
    if (!member.roleId) return
    positioned.delete(id)
    autoSlotted.add(id)
    const k = desktopPets.value.filter((pet) => pet.id !== id && positioned.has(pet.id)).length
    const slot = findRoomPetSlot(k, scale(), options.viewport(), options.insets(), occupiedBoxes()) ?? fallbackSlot(k)
    member.dockVisible = true
    member.dockId = `${id}-dock`
    setView(id, { ...slot, action: 1, faceAction: 1, emotionBubbles: [] })
    syncHitRegions()
    placeRoomPets()
  }

  function cancelBlinks(id: number): void {
    for (const timer of blinkTimers.get(id) ?? []) clearTimeout(timer)
    blinkTimers.delete(id)
  }

  function hideRoomPet(memberId: string, kind: 'left' | 'offline'): void {
    const id = Number(memberId)
    if (kind === 'left') {
      positioned.delete(id)
      autoSlotted.delete(id)
      pawSide.delete(id)
    }
    userHidden.delete(id)
    clearTimeout(actionTimers.get(id))
    actionTimers.delete(id)
    const member = memberOf(id)
    if (member) member.dockVisible = false
    if (views.has(id)) setView(id, { action: 1, emotionBubbles: [] })
    if (kind === 'left') {
      views.delete(id)
      cancelBlinks(id)
    }
    syncHitRegions()
    placeRoomPets()
  }

  function clearRoomPets(): void {
    for (const timer of actionTimers.values()) clearTimeout(timer)
    actionTimers.clear()
    for (const id of [...blinkTimers.keys()]) cancelBlinks(id)
    positioned.clear()
    autoSlotted.clear()
    userHidden.clear()
    pawSide.clear()
    for (const member of options.members.value) member.dockVisible = false
    for (const id of [...views.keys()]) setView(id, { action: 1, emotionBubbles: [] })
    syncHitRegions()
  }

  function toggleRoomMember(id: number): void {
    if (!(id > 0) || options.onlyShowSelf()) return
    const member = memberOf(id)
    if (!member || !member.online || id === ownId() || !isDesktopPet(id)) return
    if (userHidden.has(id)) userHidden.delete(id)
    else userHidden.add(id)
    syncHitRegions()
  }

  // ---- what the room reports ----
  function showPaw(id: number, action: number): void {
    if (!memberOf(id)) return
    clearTimeout(actionTimers.get(id))
    setView(id, { action })
    actionTimers.set(
      id,
      setTimeout(() => {
        actionTimers.delete(id)
        if (views.has(id)) setView(id, { action: 1 })
      }, PAW_FRAME_MS),
    )
  }

  function onRemoteAction(memberId: string): void {
    const id = Number(memberId)
    // A tap of an id that is no member keeps no record: nothing would remove it.
    if (!memberOf(id)) return
    const side = pawSide.get(id) ?? 'left'
    pawSide.set(id, side === 'left' ? 'right' : 'left')
    showPaw(id, side === 'left' ? 2 : 3)
  }

  function onRemoteEmotion(memberId: string, emote: string): void {
    const id = Number(memberId)
    const name = emote.trim().replace(/\.png$/i, '')
    if (!isDesktopPet(id) || name === '' || !options.knowsEmote(name)) return
    // A member sending emotes faster than they fade keeps only its newest few:
    // the page never holds more pictures and timers than that, whatever the room sends.
    const live = viewOf(id).emotionBubbles
    const kept = live.slice(Math.max(0, live.length - MEMBER_BUBBLE_LIMIT + 1))
    for (const gone of live.slice(0, live.length - kept.length)) {
      clearTimeout(bubbleTimers.get(gone.id))
      bubbleTimers.delete(gone.id)
    }
    const bubble = { id: ++bubbleId, dockId: `${id}-dock`, src: options.emoteUrl(name), ...options.nextBubbleOffset() }
    setView(id, { emotionBubbles: [...kept, bubble] })
    syncHitRegions()
    bubbleTimers.set(
      bubble.id,
      setTimeout(() => {
        bubbleTimers.delete(bubble.id)
        if (views.has(id)) setView(id, { emotionBubbles: viewOf(id).emotionBubbles.filter((entry) => entry.id !== bubble.id) })
        syncHitRegions()
      }, BUBBLE_LIFE_MS),
    )
  }

  /** A desktop-state change of another member (the own pet's is the page's). */
  function onMemberDesktopChange(change: RoomDesktopChange): void {
    if (change.memberId === ownId() || !change.desktopStateChanged) return
    if (change.desktopState === 'left' || change.desktopState === 'right') showPaw(change.memberId, change.desktopState === 'left' ? 2 : 3)
    else if (change.desktopState === 'idle') {
      clearTimeout(actionTimers.get(change.memberId))
      setView(change.memberId, { action: 1 })
    }
  }

  function onBlinkTick(): void {
    const candidates = desktopPets.value
    const wave = blinkWave(blinkTick, candidates.length)
    blinkTick += 1
    wave.members.forEach((index, k) => {
      const id = candidates[index]!.id
      cancelBlinks(id)
      const start = setTimeout(() => {
        if (!isDesktopPet(id)) return
        setView(id, { faceAction: 2 })
        const end = setTimeout(() => views.has(id) && setView(id, { faceAction: 1 }), BLINK_MS)
        blinkTimers.set(id, [end])
      }, k * wave.staggerMs)
      blinkTimers.set(id, [start])
    })
  }

  // ---- pointer: drag and hover fade ----
  function clearHover(): void {
    if (hoverTimer !== null) clearTimeout(hoverTimer)
    hoverTimer = null
    hoverCandidate = null
    hovered.value = null
  }

  function beginRoomPetDrag(id: number, element: Element, x: number, y: number): void {
    if (!isDesktopPet(id) || options.ownDragging() || options.locked() || options.dragDisabled()) return
    snapping.value = null
    clearHover()
    const target = element instanceof HTMLElement ? element : null
    target?.style.setProperty('--room-plim-drag-x', '0px')
    target?.style.setProperty('--room-plim-drag-y', '0px')
    const view = viewOf(id)
    dragging.value = { id, element: target, start: { left: view.left, top: view.top }, pointer: { x, y }, delta: { left: 0, top: 0 } }
    options.setRoomPetDragging(true)
    options.setSwallowMouse(true)
  }

  function moveRoomPetDrag(x: number, y: number): void {
    const drag = dragging.value
    if (!drag) return
    if (!isDesktopPet(drag.id)) {
      drag.element?.style.removeProperty('--room-plim-drag-x')
      drag.element?.style.removeProperty('--room-plim-drag-y')
      dragging.value = null
      options.setRoomPetDragging(false)
      return
    }
    const wanted = { left: drag.start.left + x - drag.pointer.x, top: drag.start.top + y - drag.pointer.y }
    const clamped = clampRoomPetPosition(wanted, scale(), options.viewport())
    drag.delta = { left: clamped.left - drag.start.left, top: clamped.top - drag.start.top }
    drag.element?.style.setProperty('--room-plim-drag-x', `${drag.delta.left}px`)
    drag.element?.style.setProperty('--room-plim-drag-y', `${drag.delta.top}px`)
  }

  function endRoomPetDrag(): void {
    const drag = dragging.value
    if (!drag) return
    dragging.value = null
    drag.element?.style.removeProperty('--room-plim-drag-x')
    drag.element?.style.removeProperty('--room-plim-drag-y')
    const drop = { left: drag.start.left + drag.delta.left, top: drag.start.top + drag.delta.top }
    if (Math.abs(drag.delta.left) > MOVE_THRESHOLD_PX || Math.abs(drag.delta.top) > MOVE_THRESHOLD_PX) autoSlotted.delete(drag.id)
    const target = clampIn(drop)
    let snapped = false
    if (Math.abs(target.top - drop.top) <= MOVE_THRESHOLD_PX) setView(drag.id, target)
    else {
      snapped = true
      setView(drag.id, drop)
      requestAnimationFrame(() => {
        snapping.value = drag.id
        setView(drag.id, target)
        setTimeout(() => {
          if (snapping.value === drag.id) snapping.value = null
          syncHitRegions()
        }, SNAP_CLEAR_MS)
      })
    }
    syncHitRegions()
    if (snapped) setTimeout(options.schedulePlacementSave, PLACEMENT_SAVE_AFTER_SNAP_MS)
    else options.schedulePlacementSave()
    if (lastPointer) updateRoomPetHover(lastPointer.x, lastPointer.y, null)
    if (placeDeferred) {
      placeDeferred = false
      placeRoomPets()
    }
    options.setRoomPetDragging(false)
  }

  function petUnderPointer(x: number, y: number): number | null {
    const p = options.toPage(x, y)
    for (const pet of desktopPets.value) {
      if (!positioned.has(pet.id) || isHidden(pet.id)) continue
      const element = document.querySelector(`[data-room-plim-id="${pet.id}"]`)
      const rect = element?.getBoundingClientRect()
      if (rect && p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom) return pet.id
    }
    return null
  }

  function updateRoomPetHover(x: number, y: number, memberId: number | null): void {
    lastPointer = { x, y }
    if (!options.hoverAutoHide() || !options.ownPetVisible() || options.locked() || dragging.value) {
      clearHover()
      return
    }
    const target = memberId !== null && isDesktopPet(memberId) ? memberId : petUnderPointer(x, y)
    if (target === null) {
      clearHover()
      return
    }
    if (target === hovered.value) return
    if (hoverCandidate !== target) {
      if (hoverTimer !== null) clearTimeout(hoverTimer)
      hoverTimer = null
    }
    hoverCandidate = target
    if (hoverTimer !== null) return
    hoverTimer = setTimeout(() => {
      hoverTimer = null
      const still = lastPointer ? (memberId === target ? target : petUnderPointer(lastPointer.x, lastPointer.y)) : null
      if (still === hoverCandidate) hovered.value = still
    }, HOVER_DWELL_MS)
  }

  function dispose(): void {
    if (frame !== null) cancelAnimationFrame(frame)
    frame = null
    if (syncWindow !== null) clearTimeout(syncWindow)
    syncWindow = null
    for (const timer of actionTimers.values()) clearTimeout(timer)
    for (const id of [...blinkTimers.keys()]) cancelBlinks(id)
    for (const timer of bubbleTimers.values()) clearTimeout(timer)
    bubbleTimers.clear()
    clearHover()
  }

  return {
    views,
    positioned,
    userHidden,
    hovered,
    dragging,
    snapping,
    desktopPets,
    isHidden,
    isDesktopPet,
    placeRoomPets,
    showRoomPet,
    hideRoomPet,
    clearRoomPets,
    toggleRoomMember,
    onRemoteAction,
    onRemoteEmotion,
    onMemberDesktopChange,
    onBlinkTick,
    /** What the pointer routing drives. */
    pointer: {
      isDesktopPet,
      beginRoomPetDrag,
      moveRoomPetDrag,
      endRoomPetDrag,
      isDraggingRoomPet: () => dragging.value !== null,
      updateRoomPetHover,
    },
    clearHover,
    dispose,
  }
}

export type RoomPets = ReturnType<typeof useRoomPets>
