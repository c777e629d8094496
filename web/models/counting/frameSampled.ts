// What the pet draws of state that changes with every counted input (the
// count, the paw frame): taken at most once per animation frame. A burst of
// keys changes the state many times between two frames; the page then draws
// once, the last value, instead of once per key. Paced frames go further:
// every frame the pet page draws costs the program several milliseconds of a
// core (its window covers the monitor and is drawn in software), so a typist
// is drawn at most every other frame at 60 Hz, and input faster than any hand
// types (a key mashed by a program, a macro) about every seventh, while a lone key after
// a pause is still drawn in the next frame.

import { getCurrentScope, onScopeDispose, ReactiveEffect, shallowRef, type Ref } from 'vue'

export interface FrameScheduler {
  request(run: () => void): number
  cancel(handle: number): void
  /** Told of every change of what is drawn, also of those a pending frame already takes. */
  noteChange?(): void
}

/** Runs work after a delay; returns what stops it. */
export type Delay = (ms: number, run: () => void) => () => void

export const animationFrames: FrameScheduler = {
  request: (run) => requestAnimationFrame(run),
  cancel: (handle) => cancelAnimationFrame(handle),
}

export const timerDelay: Delay = (ms, run) => {
  const timer = setTimeout(run, ms)
  return () => clearTimeout(timer)
}

/** The shortest time between two draws of counted input: about 30 a second. */
export const COUNTED_INPUT_DRAW_GAP_MS = 28

/**
 * A longer gap while changes come faster than typing makes them: a fast
 * typist's 15 keys a second change what is drawn about 45 times a second (a
 * press moves the paw, a release the paw and the count); more than 24 changes
 * within 250 ms is beyond any hand (a macro, a key mashed by a program), and is
 * drawn about 8 times a second: each draw costs the program as much as the
 * hundreds of events between two of them, and the count, moving by dozens at
 * a time, reads no better drawn more often.
 */
export interface BurstPace {
  gapMs: number
  changes: number
  windowMs: number
}
export const COUNTED_INPUT_BURST_PACE: BurstPace = { gapMs: 120, changes: 24, windowMs: 250 }

/**
 * Animation frames, one at most every `gapMs` (or `burst.gapMs` while changes
 * come at the burst's rate): a request within the gap after the last run waits
 * for the first frame past it, one past it runs in the next. The gap is waited
 * out on a timer, not frame by frame: a frame asked for is one the engine
 * makes, for both processes, even when nothing is drawn in it.
 */
export function pacedFrames(
  gapMs: number,
  frames: FrameScheduler = animationFrames,
  now = () => performance.now(),
  burst: BurstPace | null = null,
  delay: Delay = timerDelay,
): FrameScheduler {
  let lastRun = -Infinity
  let nextHandle = 0
  const inFlight = new Map<number, () => void>() // our handle -> what stops the frame or timer it waits on
  // The times of the last `burst.changes + 1` changes, a ring: a burst while the oldest of them is within the window.
  const recent: number[] = []
  let next = 0
  const currentGap = () => {
    if (!burst || recent.length <= burst.changes) return gapMs
    return now() - recent[next]! <= burst.windowMs ? burst.gapMs : gapMs
  }
  return {
    noteChange() {
      if (!burst) return
      recent[next] = now()
      next = (next + 1) % (burst.changes + 1)
    },
    request(run) {
      const handle = ++nextHandle
      const inFrame = () => {
        const frame = frames.request(tick)
        inFlight.set(handle, () => frames.cancel(frame))
      }
      // False, and a frame past the gap is waited for, while the gap lasts.
      const gapOver = () => {
        const left = currentGap() - (now() - lastRun)
        if (left > 0) inFlight.set(handle, delay(left, inFrame))
        return left <= 0
      }
      const tick = () => {
        if (!gapOver()) return
        inFlight.delete(handle)
        lastRun = now()
        run()
      }
      if (gapOver()) inFrame()
      return handle
    },
    cancel(handle) {
      inFlight.get(handle)?.()
      inFlight.delete(handle)
    },
  }
}

/** Values sampled together: one animation frame takes every one that changed. */
export function frameSamples(frames: FrameScheduler = animationFrames) {
  const due = new Set<() => void>()
  const stops: Array<() => void> = []
  let pending: number | null = null
  const drawAll = () => {
    pending = null
    const draws = [...due]
    due.clear()
    for (const draw of draws) draw()
  }

  /** The source's value as of the last frame (its value at first). */
  function sampled<T>(source: () => T): Readonly<Ref<T>> {
    // A change only asks for a frame; the source is read again in the frame,
    // not with every change (a key changes the count a hundred times a second).
    const reading = new ReactiveEffect(source)
    reading.scheduler = () => {
      frames.noteChange?.()
      due.add(draw)
      pending ??= frames.request(drawAll)
    }
    const shown = shallowRef(reading.run())
    const draw = () => void (shown.value = reading.run())
    stops.push(() => reading.stop())
    return shown
  }

  function stop(): void {
    for (const stopWatch of stops.splice(0)) stopWatch()
    due.clear()
    if (pending !== null) frames.cancel(pending)
    pending = null
  }
  // Built outside any component (a test), the caller stops them itself.
  if (getCurrentScope()) onScopeDispose(stop)

  return { sampled, stop }
}
