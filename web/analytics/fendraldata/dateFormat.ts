// Event times as "YYYY-MM-DD hh:mm:ss.mmm" wall time, in the machine's zone or
// in a configured one, and the zone offset in hours.

const HOUR_MS = 3_600_000
const MINUTE_MS = 60_000

function pad(value: number, width = 2): string {
  return String(value).padStart(width, '0')
}

/** Milliseconds shifted so that the local wall-time fields read UTC + zoneOffset hours. */
export function shiftToZone(time: number, zoneOffset: number | undefined): number {
  if (typeof zoneOffset !== 'number') return time
  return time + new Date(time).getTimezoneOffset() * MINUTE_MS + zoneOffset * HOUR_MS
}

export function formatDate(date: Date, zoneOffset?: number): string {
  const shown = new Date(shiftToZone(date.getTime(), zoneOffset))
  return (
    `${shown.getFullYear()}-${pad(shown.getMonth() + 1)}-${pad(shown.getDate())} ` +
    `${pad(shown.getHours())}:${pad(shown.getMinutes())}:${pad(shown.getSeconds())}.${pad(shown.getMilliseconds(), 3)}`
  )
}

/** Hours east of UTC at `date` (5.5 for UTC+5:30); the configured offset when there is one. */
export function formatTimeZone(date: Date, zoneOffset?: number): number {
  if (typeof zoneOffset === 'number') return zoneOffset
  return -date.getTimezoneOffset() / 60
}

/** Every date value, nested ones included, replaced by its date text. */
export function searchObjDate<T>(value: T, zoneOffset?: number): T {
  if (value instanceof Date) return formatDate(value, zoneOffset) as T
  if (Array.isArray(value)) return value.map((item: unknown) => searchObjDate(item, zoneOffset)) as T
  if (typeof value === 'object' && value !== null) {
    const out: Record<string, unknown> = {}
    for (const [key, item] of Object.entries(value)) out[key] = searchObjDate(item, zoneOffset)
    return out as T
  }
  return value
}
