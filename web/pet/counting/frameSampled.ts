// What the pet draws of state that changes with every counted input (the
// count, the paw frame): taken at most once per animation frame. A burst of
// keys changes the state many times between two frames; the page then draws
// once, the last value, instead of once per key.

import { shallowRef, watch, type Ref } from 'vue'

export interface FrameScheduler {
  request(run: () => void): number
  cancel(handle: number): void
}

export const animationFrames: FrameScheduler = {
  request: (run) => requestAnimationFrame(run),
  cancel: (handle) => cancelAnimationFrame(handle),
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
    const shown = shallowRef(source())
    const draw = () => void (shown.value = source())
    // Synchronous: a change only asks for a frame; the frame reads the source itself.
    stops.push(
      watch(
        source,
        () => {
          due.add(draw)
          pending ??= frames.request(drawAll)
        },
        { flush: 'sync' },
      ),
    )
    return shown
  }

  function stop(): void {
    for (const stopWatch of stops.splice(0)) stopWatch()
    due.clear()
    if (pending !== null) frames.cancel(pending)
    pending = null
  }

  return { sampled, stop }
}
