// The rules of the UID login form: what its inputs keep, when it may send,
// and how the code countdown survives the dialog and a "too often" reply.

export const CODE_COUNTDOWN_MS = 60_000
export const TOO_OFTEN_WAIT_MS = 900_000
export const TOO_OFTEN_CODE = 10031

export const digitsOnly = (text: string): string => text.replace(/[^0-9]/g, '')
export const isUid = (uid: string): boolean => /^[0-9]{9,}$/.test(uid)
export const isCode = (code: string): boolean => /^[0-9]{6}$/.test(code)

/** Seconds left of a stored countdown end; 0 when none runs (the caller then clears the store). */
export function remainingSeconds(endText: string, now: number): number {
  if (endText === '') return 0
  const remaining = Math.ceil((Number(endText) - now) / 1000)
  return Number.isFinite(remaining) && remaining > 0 ? remaining : 0
}

/** After a "too often" reply: the end of the wait (kept, or 15 minutes from now) and its text. */
export function tooOftenWait(endText: string, now: number): { end: number; seconds: number; minutesPart: number; secondsPart: number } {
  const stored = Number(endText)
  const end = endText !== '' && Number.isFinite(stored) && stored > now ? stored : now + TOO_OFTEN_WAIT_MS
  const remaining = end - now
  const whole = Math.floor(remaining / 1000)
  return { end, seconds: Math.ceil(remaining / 1000), minutesPart: Math.floor(whole / 60), secondsPart: whole % 60 }
}
