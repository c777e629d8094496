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

export interface FrameSampled<T> {
  /** The value as of the last frame (the source's value at first). */
  readonly shown: Readonly<Ref<T>>
  stop(): void
}

export function frameSampled<T>(source: () => T, frames: FrameScheduler = animationFrames): FrameSampled<T> {
  const shown = shallowRef(source())
  let pending: number | null = null
  const draw = () => {
    pending = null
    shown.value = source()
  }
  // Synchronous: a change only asks for a frame; the frame reads the source itself.
  const stopWatch = watch(source, () => {
    pending ??= frames.request(draw)
  }, { flush: 'sync' })
  return {
    shown,
    stop() {
      stopWatch()
      if (pending !== null) frames.cancel(pending)
      pending = null
    },
  }
}
