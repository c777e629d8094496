// Device ids: five parts (T1, R, U, S, T2) that mix the clock, a random
// number, a hash of the user agent and the screen size; and random v4 ids.

/** A frozen clock (a test's fake) must not hang the page: the count stops here. */
const MAX_CLOCK_READS = 200_000

export interface UuidSources {
  now(): number
  random(): number
  userAgent: string
  screenWidth: number
  screenHeight: number
}

/** The time in hexadecimal, then how often the clock was read before the millisecond moved on. */
export function timePart(now: () => number): string {
  const start = now()
  let reads = 0
  while (start === now() && reads < MAX_CLOCK_READS) reads++
  return start.toString(16) + reads.toString(16)
}

export function randomPart(random: () => number): string {
  return random().toString(16).replace('.', '')
}

/** XOR of the user agent's low bytes read as big-endian 32-bit words, signed hexadecimal. */
export function userAgentHash(userAgent: string): string {
  let accumulator = 0
  let word = 0
  let inWord = 0
  for (let i = 0; i < userAgent.length; i++) {
    word = ((word << 8) | (userAgent.charCodeAt(i) & 0xff)) | 0
    inWord++
    if (inWord === 4) {
      accumulator ^= word
      word = 0
      inWord = 0
    }
  }
  if (inWord > 0) accumulator ^= word
  return (accumulator | 0).toString(16)
}

export function screenPart(width: number, height: number, random: () => number): string {
  const product = height * width
  if (String(product).length >= 5) return product.toString(16)
  return String(random() * 31242)
    .replace('.', '')
    .slice(0, 8)
}

export function pageUuidSources(): UuidSources {
  const scr = typeof screen === 'undefined' ? null : screen
  return {
    now: () => Date.now(),
    random: Math.random,
    userAgent: typeof navigator === 'undefined' ? '' : String(navigator.userAgent ?? ''),
    screenWidth: Number(scr?.width ?? 0),
    screenHeight: Number(scr?.height ?? 0),
  }
}

export function UUID(sources: UuidSources = pageUuidSources()): string {
  const t1 = timePart(sources.now)
  const r = randomPart(sources.random)
  const u = userAgentHash(sources.userAgent)
  const s = screenPart(sources.screenWidth, sources.screenHeight, sources.random)
  const t2 = timePart(sources.now)
  return [t1, r, u, s, t2].join('-')
}

export function UUIDv4(random: () => number = Math.random): string {
  return 'xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx'.replace(/[xy]/g, (c) => {
    const digit = Math.floor(random() * 16)
    return (c === 'x' ? digit : (digit & 0x3) | 0x8).toString(16)
  })
}
