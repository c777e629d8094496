import { describe, expect, it } from 'vitest'
import { computed, effectScope, ref } from 'vue'
import { frameSamples, pacedFrames, type BurstPace, type Delay, type FrameScheduler } from './frameSampled'

/** Frames every 16 ms of a clock the test moves, and timers that fire between them. */
function fakeFrames() {
  let time = 0
  let next = 0
  const waiting = new Map<number, () => void>()
  const timers = new Set<{ due: number; run: () => void }>()
  let requests = 0
  const frames: FrameScheduler = {
    request: (run) => (requests++, waiting.set(++next, run), next),
    cancel: (handle) => void waiting.delete(handle),
  }
  const delay: Delay = (ms, run) => {
    const timer = { due: time + ms, run }
    timers.add(timer)
    return () => timers.delete(timer)
  }
  const frame = () => {
    time += 16
    for (const timer of [...timers].filter((t) => t.due <= time)) {
      timers.delete(timer)
      timer.run()
    }
    const due = [...waiting.values()]
    waiting.clear()
    for (const run of due) run()
  }
  return { frames, delay, frame, now: () => time, pending: () => waiting.size + timers.size, requests: () => requests }
}

const paced = (clock: ReturnType<typeof fakeFrames>, burst: BurstPace | null = null) =>
  pacedFrames(28, clock.frames, clock.now, burst, clock.delay)

describe('pacedFrames', () => {
  it('runs a request after a pause in the next frame, one within the gap in the first frame past it', () => {
    const clock = fakeFrames()
    const frames = paced(clock)
    const runs: number[] = []
    frames.request(() => runs.push(clock.now()))
    clock.frame()
    expect(runs).toEqual([16])
    frames.request(() => runs.push(clock.now()))
    clock.frame() // 32: 16 ms after the last run
    clock.frame() // 48: 32 ms after
    expect(runs).toEqual([16, 48])
    for (let i = 0; i < 4; i++) clock.frame()
    frames.request(() => runs.push(clock.now()))
    clock.frame()
    expect(runs).toEqual([16, 48, 128])
    // The gap was waited out on a timer: one frame asked for per run.
    expect(clock.requests()).toBe(3)
  })

  it('a request cancelled while it waits out the gap never runs and leaves no frame asked for', () => {
    const clock = fakeFrames()
    const frames = paced(clock)
    let runs = 0
    frames.request(() => runs++)
    clock.frame()
    const handle = frames.request(() => runs++)
    clock.frame()
    expect(clock.pending()).toBe(1)
    frames.cancel(handle)
    expect(clock.pending()).toBe(0)
    clock.frame()
    expect(runs).toBe(1)
  })
})

describe('pacedFrames with a burst pace', () => {
  const pace: BurstPace = { gapMs: 60, changes: 4, windowMs: 100 }
  const runsAfter = (clock: ReturnType<typeof fakeFrames>, paced: FrameScheduler, changes: number) => {
    const runs: number[] = []
    paced.request(() => runs.push(clock.now()))
    clock.frame()
    for (let i = 0; i < changes; i++) paced.noteChange!()
    paced.request(() => runs.push(clock.now()))
    for (let i = 0; i < 5; i++) clock.frame()
    return runs.map((t) => t - runs[0]!)
  }

  it.each([
    ['changes at a typist’s rate keep the short gap', 4, [0, 32]],
    ['changes faster than that take the long one', 5, [0, 64]],
  ])('%s', (_, changes, expected) => {
    const clock = fakeFrames()
    expect(runsAfter(clock, paced(clock, pace), changes)).toEqual(expected)
  })

  it('goes back to the short gap once the window holds no burst', () => {
    const clock = fakeFrames()
    const frames = paced(clock, pace)
    runsAfter(clock, frames, 10)
    for (let i = 0; i < 7; i++) clock.frame() // 112 ms without a change
    expect(runsAfter(clock, frames, 0)).toEqual([0, 32])
  })
})

describe('frameSamples', () => {
  it('tells its scheduler of every change, also of those one frame takes together', () => {
    const clock = fakeFrames()
    let noted = 0
    const samples = frameSamples({ ...clock.frames, noteChange: () => noted++ })
    const clicks = ref(0)
    samples.sampled(() => clicks.value)
    for (let key = 0; key < 50; key++) clicks.value++
    expect([noted, clock.pending()]).toEqual([50, 1])
  })

  it('reads a source once a frame however often it changes, and not after stop', () => {
    const clock = fakeFrames()
    const samples = frameSamples(clock.frames)
    const clicks = ref(0)
    const total = computed(() => clicks.value + 100)
    let reads = 0
    const shown = samples.sampled(() => (reads++, String(total.value)))
    for (let key = 0; key < 50; key++) clicks.value++
    expect([shown.value, reads, clock.pending()]).toEqual(['100', 1, 1])
    clock.frame()
    expect([shown.value, reads]).toEqual(['150', 2])
    clicks.value++
    samples.stop()
    clock.frame()
    expect([shown.value, reads, clock.pending()]).toEqual(['150', 2, 0])
  })

  it('stops with the scope it was made in, the frame it asked for cancelled', () => {
    const clock = fakeFrames()
    const scope = effectScope()
    const clicks = ref(0)
    const shown = scope.run(() => frameSamples(clock.frames).sampled(() => clicks.value))!
    clicks.value++
    expect(clock.pending()).toBe(1)
    scope.stop()
    clicks.value++
    clock.frame()
    expect([shown.value, clock.pending()]).toEqual([0, 0])
  })
})
