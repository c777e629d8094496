// What the pet page draws and where it takes the pointer, measured from its
// elements in page pixels: the parts of the own pet, of the room members'
// pets and of the toasts anchored at the pet.

import { pad, pushCapped, union, type HitRegion, type Rect } from './geometry'

export type PartMode = 'visual' | 'input'

/** Padding around each part of a pet in the visual regions (times the pet scale). */
export const PET_PAD = { left: 6, right: 6, top: 4, bottom: 8 } as const
/** Padding of a dragged room member's pet (not scaled). */
export const ROOM_DRAG_PAD = 18
export const EMOTE_BUTTON_PAD = 20
export const EMOTE_SLOT_SIZE = 32
/** Resting places of the five emote buttons inside the fan. */
export const EMOTE_SLOTS: readonly { left: number; top: number }[] = [
  { left: -10, top: 143 },
  { left: -21, top: 108 },
  { left: -18, top: 72 },
  { left: 0, top: 40 },
  { left: 28, top: 16 },
]
export const BUBBLE_EXTEND = { side: 48, above: 160, below: 24 } as const
export const MEMBER_BUBBLE_EXTEND = { side: 4, above: 112, below: 4 } as const

const OWN_BUBBLES = '.local-emotion-bubble, .chest-drop-motion-root, .chest-reward-popup.chest-drop-motion'

/** The element's rectangle; null when it is missing, not displayed or empty. */
export function measureElement(element: Element | null | undefined): Rect | null {
  if (!element) return null
  if (getComputedStyle(element).display === 'none') return null
  const box = element.getBoundingClientRect()
  if (box.width === 0 || box.height === 0) return null
  return { left: box.left, top: box.top, width: box.width, height: box.height }
}

/** The current pet scale factor: the CSS variable "--pet-scale" when it is a finite positive number, else 1. */
export function currentPetScale(root: HTMLElement = document.documentElement): number {
  const value = Number.parseFloat(getComputedStyle(root).getPropertyValue('--pet-scale'))
  return Number.isFinite(value) && value > 0 ? value : 1
}

function cssNumber(element: Element, property: 'left' | 'top'): number {
  return Number.parseFloat(getComputedStyle(element)[property])
}

function emoteFanParts(dock: Element, mode: PartMode, s: number): Rect[] {
  const fan = dock.querySelector('.emotion-menu')
  const fanBox = measureElement(fan)
  if (!fan || !fanBox) return []
  const out: Rect[] = []
  const slots = [...fan.querySelectorAll('.emotion-dot-slot')]
  for (const slot of slots) {
    const measured = measureElement(slot)
    if (mode === 'input') {
      if (measured) out.push(measured)
      continue
    }
    const cssLeft = cssNumber(slot, 'left')
    const cssTop = cssNumber(slot, 'top')
    const resting =
      Number.isFinite(cssLeft) && Number.isFinite(cssTop) && slot instanceof HTMLElement
        ? { left: fanBox.left + cssLeft * s, top: fanBox.top + cssTop * s, width: slot.offsetWidth * s, height: slot.offsetHeight * s }
        : null
    const covered = union([measured, resting].filter((r): r is Rect => r !== null))
    if (covered) out.push(padAll(covered, EMOTE_BUTTON_PAD * s))
  }
  if (mode === 'visual' && slots.length < EMOTE_SLOTS.length) {
    const inset = Number.parseFloat(getComputedStyle(fan).getPropertyValue('--fan-open-left-inset'))
    const fanInset = Number.isFinite(inset) ? inset : 0
    for (const slot of EMOTE_SLOTS.slice(slots.length)) {
      const reserved = {
        left: fanBox.left + (slot.left + fanInset) * s,
        top: fanBox.top + slot.top * s,
        width: EMOTE_SLOT_SIZE * s,
        height: EMOTE_SLOT_SIZE * s,
      }
      out.push(padAll(reserved, EMOTE_BUTTON_PAD * s))
    }
  }
  return out
}

function padAll(r: Rect, by: number): Rect {
  return pad(r, by, by, by, by)
}

/** The own pet's parts: its content, the chest anchors, the emote fan and its bubbles and reward animations. */
export function ownPetParts(dock: Element, mode: PartMode, s: number): Rect[] {
  const out: Rect[] = []
  const add = (r: Rect | null) => {
    if (r) out.push(r)
  }
  add(measureElement(dock.querySelector('.pet-dock-content')))
  for (const anchor of dock.querySelectorAll('.reward-anchor')) add(measureElement(anchor))
  out.push(...emoteFanParts(dock, mode, s))
  for (const bubble of dock.querySelectorAll(OWN_BUBBLES)) {
    const r = measureElement(bubble)
    if (r) out.push(pad(r, BUBBLE_EXTEND.side * s, BUBBLE_EXTEND.side * s, BUBBLE_EXTEND.above * s, BUBBLE_EXTEND.below * s))
  }
  return out
}

/** The union of the own pet's visual parts padded as the visual regions are. */
export function paddedOwnPet(dock: Element, s: number): Rect | null {
  return union(ownPetParts(dock, 'visual', s).map((r) => padPet(r, s)))
}

export function padPet(r: Rect, s: number): Rect {
  return pad(r, PET_PAD.left * s, PET_PAD.right * s, PET_PAD.top * s, PET_PAD.bottom * s)
}

/** A room member's id from its element's data-room-plim-id; null unless a positive finite number. */
export function roomMemberId(element: Element): number | null {
  const id = Number(element.getAttribute('data-room-plim-id'))
  return Number.isFinite(id) && id > 0 ? id : null
}

/** What a sync knows of the page besides its elements. */
export interface RegionInputs {
  dock: Element | null
  petDockVisible: boolean
  windowPassthrough: boolean
  chestOnlyInput: boolean
  roomElements: readonly Element[]
  scale: number
  ownFrozen: Rect | null
  member: { element: Element; memberId: number | null; frozen: Rect | null } | null
}

/** The visual regions before the reveal strip is cut; `cap` limits them. */
export function buildVisualRegions(inputs: RegionInputs, cap: number): HitRegion[] {
  const out: HitRegion[] = []
  for (const toast of document.querySelectorAll('.pet-anchored-toast')) pushCapped(out, measureElement(toast), cap)
  if (!inputs.petDockVisible) return out
  const s = inputs.scale
  if (inputs.ownFrozen) {
    pushCapped(out, inputs.ownFrozen, cap)
  } else if (inputs.dock) {
    for (const part of ownPetParts(inputs.dock, 'visual', s)) pushCapped(out, padPet(part, s), cap)
  }
  if (inputs.member?.frozen) pushCapped(out, inputs.member.frozen, cap)
  for (const element of inputs.roomElements) {
    if (element === inputs.member?.element) continue
    const r = measureElement(element)
    pushCapped(out, r ? padPet(r, s) : null, cap)
    const bubbles = [...element.querySelectorAll('.local-emotion-bubble')]
      .map(measureElement)
      .filter((b): b is Rect => b !== null)
      .map((b) => pad(b, MEMBER_BUBBLE_EXTEND.side * s, MEMBER_BUBBLE_EXTEND.side * s, MEMBER_BUBBLE_EXTEND.above * s, MEMBER_BUBBLE_EXTEND.below * s))
    pushCapped(out, union(bubbles), cap)
  }
  return out
}

/** The input regions before the stress grid and the reveal strip. */
export function buildInputRegions(inputs: RegionInputs): HitRegion[] {
  if (!inputs.petDockVisible || inputs.windowPassthrough) return []
  const out: HitRegion[] = []
  const add = (r: HitRegion | null) => pushCapped(out, r, Infinity)
  if (inputs.chestOnlyInput) {
    for (const button of inputs.dock?.querySelectorAll('.reward-btn') ?? []) add(measureElement(button))
    return out
  }
  if (inputs.ownFrozen) {
    add(inputs.ownFrozen)
  } else if (inputs.dock) {
    for (const part of ownPetParts(inputs.dock, 'input', inputs.scale)) add(part)
  }
  const member = inputs.member
  if (member?.frozen) add(member.memberId ? { ...member.frozen, memberId: member.memberId } : member.frozen)
  for (const element of inputs.roomElements) {
    if (element === member?.element) continue
    const r = measureElement(element)
    const id = roomMemberId(element)
    add(r && id ? { ...r, memberId: id } : r)
  }
  return out
}
