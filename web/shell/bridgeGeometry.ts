// Positions, sizes and monitors as they cross the page/native border.
// Pages send positions and sizes tagged "Logical" or "Physical"; native code
// answers in physical pixels, untagged. logical = physical / scale factor.

export type PositionUnit = 'Logical' | 'Physical'

/** A position as sent to native code: `{type, x, y}`. */
export interface PositionArg {
  type: PositionUnit
  x: number
  y: number
}

/** A size as sent to native code: `{type, width, height}`. */
export interface SizeArg {
  type: PositionUnit
  width: number
  height: number
}

export class LogicalPosition {
  readonly type: 'Logical'
  readonly x: number
  readonly y: number

  constructor(x: number, y: number) {
    this.type = 'Logical'
    this.x = x
    this.y = y
  }

  toPhysical(scaleFactor: number): PhysicalPosition {
    return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor)
  }

  toJSON(): PositionArg {
    return positionArg(this)
  }
}

export class PhysicalPosition {
  readonly type: 'Physical'
  readonly x: number
  readonly y: number

  constructor(x: number, y: number) {
    this.type = 'Physical'
    this.x = x
    this.y = y
  }

  toLogical(scaleFactor: number): LogicalPosition {
    return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor)
  }

  toJSON(): PositionArg {
    return positionArg(this)
  }
}

export class LogicalSize {
  readonly type: 'Logical'
  readonly width: number
  readonly height: number

  constructor(width: number, height: number) {
    this.type = 'Logical'
    this.width = width
    this.height = height
  }

  toPhysical(scaleFactor: number): PhysicalSize {
    return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor)
  }

  toJSON(): SizeArg {
    return sizeArg(this)
  }
}

export class PhysicalSize {
  readonly type: 'Physical'
  readonly width: number
  readonly height: number

  constructor(width: number, height: number) {
    this.type = 'Physical'
    this.width = width
    this.height = height
  }

  toLogical(scaleFactor: number): LogicalSize {
    return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor)
  }

  toJSON(): SizeArg {
    return sizeArg(this)
  }
}

export type Position = LogicalPosition | PhysicalPosition
export type Size = LogicalSize | PhysicalSize

/** A monitor in physical pixels; the work area leaves out docks and panels. */
export interface Monitor {
  name: string | null
  position: PhysicalPosition
  size: PhysicalSize
  scaleFactor: number
  workArea: { position: PhysicalPosition; size: PhysicalSize }
}

/** The directions of a native resize drag, one per edge and corner. */
export type ResizeDirection =
  | 'North'
  | 'South'
  | 'East'
  | 'West'
  | 'NorthEast'
  | 'NorthWest'
  | 'SouthEast'
  | 'SouthWest'

export function positionArg(position: Position): PositionArg {
  return { type: position.type, x: position.x, y: position.y }
}

export function sizeArg(size: Size): SizeArg {
  return { type: size.type, width: size.width, height: size.height }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

function finite(record: Record<string, unknown>, key: string): number | null {
  const value = record[key]
  return typeof value === 'number' && Number.isFinite(value) ? value : null
}

/** Reads a native `{x, y}` answer; null when it is not one. */
export function readPhysicalPosition(value: unknown): PhysicalPosition | null {
  if (!isRecord(value)) return null
  const x = finite(value, 'x')
  const y = finite(value, 'y')
  return x === null || y === null ? null : new PhysicalPosition(x, y)
}

/** Reads a native `{width, height}` answer; null when it is not one. */
export function readPhysicalSize(value: unknown): PhysicalSize | null {
  if (!isRecord(value)) return null
  const width = finite(value, 'width')
  const height = finite(value, 'height')
  return width === null || height === null ? null : new PhysicalSize(width, height)
}

/** Reads a native monitor record; null when it is not one. */
export function readMonitor(value: unknown): Monitor | null {
  if (!isRecord(value)) return null
  const position = readPhysicalPosition(value.position)
  const size = readPhysicalSize(value.size)
  const scaleFactor = finite(value, 'scaleFactor')
  if (!position || !size || scaleFactor === null || scaleFactor <= 0) return null
  // A monitor without a readable work area is treated as having no panels.
  const area = isRecord(value.workArea) ? value.workArea : {}
  const workPosition = readPhysicalPosition(area.position) ?? position
  const workSize = readPhysicalSize(area.size) ?? size
  const name = typeof value.name === 'string' ? value.name : null
  return { name, position, size, scaleFactor, workArea: { position: workPosition, size: workSize } }
}
