// Structured diagnostic lines ("[AREA] event=name key=value ...") and the
// helpers that collect their values: reason codes, bounded probes, bounds.

import { writeLog, type LogLevel } from './appLog'

export type DiagnosticValueType = string | number | boolean | null | undefined
/** Fields in the order they are written; keys are lower-case snake_case. */
export type DiagnosticFields = Record<string, DiagnosticValueType>

export type DiagnosticReasonCode =
  | 'timeout'
  | 'permission_denied'
  | 'storage_full'
  | 'invalid_data'
  | 'network_error'
  | 'unknown'

const FIELD_TEXT_LIMIT = 1024
const DEFAULT_PROBE_LIMIT_MS = 2000
const WINDOW_BOUNDS_LIMIT_MS = 300

function fieldText(value: unknown): string {
  if (value === null || value === undefined || value === '') return 'unknown'
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : 'unknown'
  if (typeof value === 'boolean') return String(value)
  // Callers pass flat values; anything else is written as its JSON text.
  const text = typeof value === 'string' ? value : JSON.stringify(value)
  return typeof text === 'string' ? JSON.stringify(text.slice(0, FIELD_TEXT_LIMIT)) : 'unknown'
}

export function formatDiagnosticFields(fields: DiagnosticFields = {}): string {
  const parts: string[] = []
  for (const [key, value] of Object.entries(fields)) {
    let text: string
    try {
      text = fieldText(value)
    } catch {
      text = 'unknown'
    }
    parts.push(`${key}=${text}`)
  }
  return parts.join(' ')
}

/** Writes "[<area>] event=<event> <fields>"; never throws. */
export async function logDiagnostic(
  area: string,
  event: string,
  fields: DiagnosticFields = {},
  level: LogLevel = 'info',
): Promise<void> {
  let line: string
  try {
    line = `[${area}] event=${event} ${formatDiagnosticFields(fields)}`
  } catch {
    return
  }
  await writeLog(level, line)
}

const REASON_PATTERNS: ReadonlyArray<[RegExp, DiagnosticReasonCode]> = [
  [/timeout|timed out|超时/i, 'timeout'],
  [/permission|access[^\n\r]{0,12}denied|eacces|eperm|拒绝访问/i, 'permission_denied'],
  [/quota|空间不足|磁盘已满|enospc/i, 'storage_full'],
  [/invalid|corrupt|parse|无效|损坏/i, 'invalid_data'],
  [/network|failed to fetch|econn|enotfound/i, 'network_error'],
]

/** Reduces an error to one of six reason codes by its text. */
export function diagnosticErrorCode(error: unknown): DiagnosticReasonCode {
  let text: string
  try {
    text = error instanceof Error ? `${error.name} ${error.message}` : error == null ? '' : String(error)
  } catch {
    return 'unknown'
  }
  for (const [pattern, code] of REASON_PATTERNS) if (pattern.test(text)) return code
  return 'unknown'
}

/** The probe's result, or `fallback` when it fails or outlasts `limitMs`; the probe is not cancelled. */
export function diagnosticValue<T, F>(
  probe: () => T | Promise<T>,
  fallback: F,
  limitMs: number = DEFAULT_PROBE_LIMIT_MS,
): Promise<T | F> {
  return new Promise<T | F>((resolve) => {
    let settled = false
    const finish = (value: T | F) => {
      if (settled) return
      settled = true
      clearTimeout(timer)
      resolve(value)
    }
    const timer = setTimeout(() => finish(fallback), limitMs)
    try {
      Promise.resolve(probe()).then(finish, () => finish(fallback))
    } catch {
      finish(fallback)
    }
  })
}

export interface BoundsPosition {
  x: number
  y: number
}

export interface BoundsSize {
  width: number
  height: number
}

/** "x,y,WxH" in whole pixels, halves rounded upwards. */
export function physicalBounds(position: BoundsPosition, size: BoundsSize): string {
  const r = (n: number) => String(Math.round(n) + 0)
  return `${r(position.x)},${r(position.y)},${r(size.width)}x${r(size.height)}`
}

/** The window's outer bounds in physical pixels, or null after 300 ms or on failure. */
export interface BoundedWindow {
  outerPosition(): Promise<BoundsPosition>
  outerSize(): Promise<BoundsSize>
}

export function diagnosticWindowBounds(window: BoundedWindow): Promise<string | null> {
  return diagnosticValue(
    async () => {
      const [position, size] = await Promise.all([window.outerPosition(), window.outerSize()])
      return physicalBounds(position, size)
    },
    null,
    WINDOW_BOUNDS_LIMIT_MS,
  )
}
