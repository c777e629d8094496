// Readers for the host's JSON, which is read tolerantly: a wrong type is an
// absent value, not an error.

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null
}

export function trimmedUrl(value: unknown): string {
  return typeof value === 'string' ? value.trim() : ''
}
