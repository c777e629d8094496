// Where room members' pets stand on the desktop: the scaled pet box, the
// clamp into the window, the free-slot search from the bottom-right corner,
// the dense grid of large rooms, and which members blink on a tick.
// Positions are the unscaled box's top-left in page pixels; pets scale about
// their bottom centre (100, 211).

export const PET_WIDTH = 200
export const PET_HEIGHT = 211
export const SLOT_GAP = 8
export const GRID_CELL = 208
export const DENSE_GRID_FROM = 24
export const SLOT_SEARCH_CELLS = 400

export interface Point {
  left: number
  top: number
}

export interface Box {
  left: number
  top: number
  width: number
  height: number
}

export interface Insets {
  left: number
  top: number
  right: number
  bottom: number
}

export interface Viewport {
  width: number
  height: number
}

export const NO_INSETS: Insets = { left: 0, top: 0, right: 0, bottom: 0 }

export function scaledBox(position: Point, scale: number): Box {
  return {
    left: position.left + 100 * (1 - scale),
    top: position.top + PET_HEIGHT * (1 - scale),
    width: PET_WIDTH * scale,
    height: PET_HEIGHT * scale,
  }
}

const positive = (insets: Insets): Insets => ({
  left: Math.max(0, insets.left),
  top: Math.max(0, insets.top),
  right: Math.max(0, insets.right),
  bottom: Math.max(0, insets.bottom),
})

export function clampRoomPetPosition(position: Point, scale: number, view: Viewport, insets: Insets = NO_INSETS): Point {
  const i = positive(insets)
  const minLeft = i.left + 100 * (scale - 1)
  const maxLeft = Math.max(minLeft, view.width - i.right - PET_WIDTH * scale + 100 * (scale - 1))
  const minTop = i.top + PET_HEIGHT * (scale - 1)
  const maxTop = Math.max(minTop, view.height - i.bottom - PET_HEIGHT)
  return {
    left: Math.min(maxLeft, Math.max(minLeft, position.left)),
    top: Math.min(maxTop, Math.max(minTop, position.top)),
  }
}

const overlaps = (a: Box, b: Box) => a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height

function area(view: Viewport, insets: Insets): { left: number; top: number; right: number; bottom: number; width: number } {
  const i = positive(insets)
  return { left: i.left, top: i.top, right: view.width - i.right, bottom: view.height - i.bottom, width: view.width - i.left - i.right }
}

/**
 * The free cells of members 0..count-1 in one walk from the bottom-right
 * corner, skipping occupied boxes; a member without a cell within reach is
 * null, and so is every one after it.
 */
export function findRoomPetSlots(count: number, scale: number, view: Viewport, insets: Insets, occupied: readonly Box[]): Array<Point | null> {
  const a = area(view, insets)
  const step = PET_WIDTH * scale + SLOT_GAP
  const columns = Math.max(1, Math.floor((a.width - SLOT_GAP) / step))
  const taken = [...occupied]
  const slots: Array<Point | null> = []
  let cell = 0
  let exhausted = false
  for (let member = 0; member < count; member += 1) {
    let answer: Box | null = null
    for (let walked = 0; !exhausted && walked < SLOT_SEARCH_CELLS; walked += 1, cell += 1) {
      const row = Math.floor(cell / columns)
      const column = cell % columns
      const right = a.right - SLOT_GAP - column * step
      const bottom = a.bottom - row * (PET_HEIGHT * scale + SLOT_GAP)
      const box = { left: right - PET_WIDTH * scale, top: bottom - PET_HEIGHT * scale, width: PET_WIDTH * scale, height: PET_HEIGHT * scale }
      if (box.top < a.top) exhausted = true
      else if (box.left >= 0 && box.left + box.width <= view.width && box.top >= 0 && !taken.some((other) => overlaps(box, other))) {
        taken.push(box)
        answer = box
        cell += 1
        break
      }
    }
    if (answer === null) exhausted = true
    slots.push(answer && { left: answer.left - 100 * (1 - scale), top: answer.top - PET_HEIGHT * (1 - scale) })
  }
  return slots
}

/** The n-th free cell from the bottom-right corner, skipping occupied boxes; null when none within reach. */
export function findRoomPetSlot(n: number, scale: number, view: Viewport, insets: Insets, occupied: readonly Box[]): Point | null {
  return findRoomPetSlots(n + 1, scale, view, insets, occupied)[n] ?? null
}

/** The dense grid's cell of member n among `desktopPets` pets (and its row, which orders the stacking). */
export function roomPetGrid(n: number, desktopPets: number, view: Viewport, insets: Insets = NO_INSETS): Point & { row: number } {
  const a = area(view, insets)
  const count = desktopPets + 1
  const margin = a.left + SLOT_GAP
  const columns = Math.max(1, Math.floor((a.width - 16) / GRID_CELL))
  const firstRow = Math.max(1, columns - 1)
  const rows = count - 1 <= firstRow ? 1 : 1 + Math.ceil((count - 1 - firstRow) / columns)
  const bottomRowTop = Math.max(a.top, a.bottom - PET_HEIGHT)
  const rowStep = rows === 1 ? GRID_CELL : Math.min(GRID_CELL, (bottomRowTop - a.top) / (rows - 1))
  const row = n < firstRow ? 0 : 1 + Math.floor((n - firstRow) / columns)
  const column = n < firstRow ? n : (n - firstRow) % columns
  return { left: margin + column * GRID_CELL, top: bottomRowTop - row * rowStep, row }
}

/** The members that blink on a tick: all of a small room, half or a quarter of larger ones, in turn. */
export function blinkWave(tick: number, count: number): { members: number[]; staggerMs: number } {
  if (count <= 0) return { members: [], staggerMs: 0 }
  const take = count <= 25 ? count : count <= 50 ? Math.ceil(count / 2) : Math.ceil(count / 4)
  const start = (tick * take) % count
  const members = Array.from({ length: take }, (_, k) => (start + k) % count)
  return { members, staggerMs: Math.max(20, Math.min(80, Math.floor(2000 / take))) }
}
