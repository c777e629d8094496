// The members' pets' one state record: each pet's view and place, the timers
// of its paws, bubbles and blinks, the hover and the drag, and what the page
// gave (`options`). Each step is a plain function over this record; the room
// channel owns the member list itself.

import { computed, reactive, ref, shallowReactive, type ComputedRef, type Ref } from 'vue'
import type { RoomMember } from '../../../services/roomMessages'
import type { Box, Insets, Point, Viewport } from '../roomPetGeometry'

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
  /** An emote's picture by its file key. */
  emoteUrl(name: string): string
  nextBubbleOffset(): { offsetX: number; offsetY: number }
  syncHitRegions(): void
  setSwallowMouse(enabled: boolean): void
  schedulePlacementSave(): void
  /** A drag began (true) or ended (false): the panel's pushes wait for its end, which sends one. */
  setRoomPetDragging(active: boolean): void
}

export type Timer = ReturnType<typeof setTimeout>

export interface RoomPetDrag {
  id: number
  element: HTMLElement | null
  start: Point
  pointer: { x: number; y: number }
  delta: Point
}

export interface RoomPetsState {
  readonly options: RoomPetsOptions
  /** Views are replaced whole, never changed in place: no proxy per view is needed. */
  readonly views: Map<number, RoomPetView>
  readonly positioned: Set<number>
  /** Pets standing in a slot found for them (not dropped by the user): a placement may move them. */
  readonly autoSlotted: Set<number>
  readonly userHidden: Set<number>
  readonly pawSide: Map<number, 'left' | 'right'>
  readonly actionTimers: Map<number, Timer>
  readonly blinkTimers: Map<number, Timer[]>
  readonly bubbleTimers: Map<number, Timer>
  /** Each member's emotes that came since the last frame, its newest few, drawn in the next one. */
  readonly waitingEmotes: Map<number, string[]>
  readonly hovered: Ref<number | null>
  readonly dragging: Ref<RoomPetDrag | null>
  readonly snapping: Ref<number | null>
  /** The members shown on the desktop, the own pet never among them. */
  readonly desktopPets: ComputedRef<RoomMember[]>

  hoverCandidate: number | null
  hoverTimer: Timer | null
  lastPointer: { x: number; y: number } | null
  /** A placement asked for during a drag, run at its end. */
  placeDeferred: boolean
  // A burst of joins, leaves and looks asks for many placements and region
  // syncs: placements run at most once an animation frame, after the render;
  // region syncs at most once a short window, in the frame after it.
  placeQueued: boolean
  syncQueued: boolean
  frame: number | null
  syncWindow: Timer | null
  emoteFrame: number | null
  blinkTick: number
  bubbleId: number
}

export function createRoomPetsState(options: RoomPetsOptions): RoomPetsState {
  const desktopPets = computed(() =>
    options.members.value.filter((entry) => entry.dockVisible && entry.online && !!entry.roleId && entry.id !== options.ownId()),
  )
  return {
    options,
    views: shallowReactive(new Map<number, RoomPetView>()),
    positioned: reactive(new Set<number>()),
    autoSlotted: new Set<number>(),
    userHidden: reactive(new Set<number>()),
    pawSide: new Map(),
    actionTimers: new Map(),
    blinkTimers: new Map(),
    bubbleTimers: new Map(),
    waitingEmotes: new Map(),
    hovered: ref<number | null>(null),
    dragging: ref<RoomPetDrag | null>(null),
    snapping: ref<number | null>(null),
    desktopPets,
    hoverCandidate: null,
    hoverTimer: null,
    lastPointer: null,
    placeDeferred: false,
    placeQueued: false,
    syncQueued: false,
    frame: null,
    syncWindow: null,
    emoteFrame: null,
    blinkTick: 0,
    bubbleId: 0,
  }
}

export const memberOf = (state: RoomPetsState, id: number) => state.options.members.value.find((entry) => entry.id === id) ?? null

export const isDesktopPet = (state: RoomPetsState, id: number) => state.desktopPets.value.some((entry) => entry.id === id)

export const isHidden = (state: RoomPetsState, id: number) =>
  (state.options.onlyShowSelf() && id !== state.options.ownId()) || state.userHidden.has(id)

/** The pets' size as a factor (the page's scale is in percent). */
export const petScale = (state: RoomPetsState) => state.options.petScale() / 100

export function viewOf(state: RoomPetsState, id: number): RoomPetView {
  const existing = state.views.get(id)
  if (existing) return existing
  const member = memberOf(state, id)
  const view = { left: member?.left ?? 0, top: member?.top ?? 0, action: member?.action ?? 1, faceAction: member?.faceAction ?? 1, emotionBubbles: [] }
  state.views.set(id, view)
  return view
}

/** A new view for the pet; the member record follows its place and frames. */
export function setView(state: RoomPetsState, id: number, change: Partial<RoomPetView>): void {
  state.views.set(id, { ...viewOf(state, id), ...change })
  const member = memberOf(state, id)
  if (!member) return
  if (change.left !== undefined) member.left = change.left
  if (change.top !== undefined) member.top = change.top
  if (change.action !== undefined) member.action = change.action
  if (change.faceAction !== undefined) member.faceAction = change.faceAction
}
