import { describe, expect, it } from 'vitest'
import { percentile95, usePointerDiagnosticsRecorder, type RecorderHost } from './pointerDiagnosticsRecorder'

// A host whose clock, frames, error events and long tasks the test drives.
function scriptedHost(options: { longTasks?: boolean; heap?: unknown } = {}) {
  let now = 1000
  let nextFrame = 1
  const frames = new Map<number, (time: number) => void>()
  const listeners = new Map<string, Set<() => void>>()
  let emitLongTask: ((duration: number) => void) | null = null
  let observing = false
  class Observer {
    constructor(private readonly callback: (list: { getEntries(): Array<{ duration: number }> }) => void) {}
    observe(opts: { type: string; buffered?: boolean }) {
      expect(opts).toEqual({ type: 'longtask', buffered: true })
      observing = true
      emitLongTask = (duration) => this.callback({ getEntries: () => [{ duration }] })
    }
    disconnect() {
      observing = false
      emitLongTask = null
    }
    static supportedEntryTypes = options.longTasks === false ? ['mark'] : ['longtask', 'mark']
  }
  const host: RecorderHost = {
    performance: { now: () => now, memory: { usedJSHeapSize: options.heap } },
    requestAnimationFrame: (callback) => {
      frames.set(nextFrame, callback)
      return nextFrame++
    },
    cancelAnimationFrame: (handle) => {
      frames.delete(handle)
    },
    addEventListener: (type, listener) => {
      if (!listeners.has(type)) listeners.set(type, new Set())
      listeners.get(type)!.add(listener)
    },
    removeEventListener: (type, listener) => {
      listeners.get(type)?.delete(listener)
    },
    PerformanceObserver: Observer,
  }
  return {
    host,
    advance: (ms: number) => {
      now += ms
    },
    runFrames: () => {
      const pending = [...frames.values()]
      frames.clear()
      for (const frame of pending) frame(now)
    },
    pendingFrames: () => frames.size,
    fire: (type: string) => {
      for (const listener of listeners.get(type) ?? []) listener()
    },
    longTask: (duration: number) => emitLongTask?.(duration),
    observing: () => observing,
    listenerCount: () => [...listeners.values()].reduce((n, set) => n + set.size, 0),
  }
}

describe('pointer diagnostics recorder', () => {
  it('takes p95 at index min(n - 1, ceil(0.95 n) - 1) of the sorted samples', () => {
    expect(percentile95(Array.from({ length: 100 }, (_, i) => 100 - i))).toBe(95)
    expect(percentile95([3])).toBe(3)
    expect(percentile95([])).toBe(0)
    expect(percentile95([5, 1])).toBe(5)
  })

  it('keeps the latest 2000 duration samples of 2500 region syncs', () => {
    const { host } = scriptedHost()
    const recorder = usePointerDiagnosticsRecorder(host)
    for (let i = 1; i <= 2500; i++) recorder.recordRgnSync(4, 4, 1, i % 2 === 0, i, 1)
    const snapshot = recorder.snapshot()
    expect(snapshot.rgnSyncCount).toBe(2500)
    // Samples 501..2500 remain: p95 over them, the maximum and the average over all syncs.
    expect(snapshot.rgnDurationP95Ms).toBe(500 + Math.ceil(0.95 * 2000))
    expect(snapshot.rgnMaxDurationMs).toBe(2500)
    expect(snapshot.rgnAverageDurationMs).toBe(1250.5)
    expect([snapshot.nativeInputSyncCount, snapshot.visualOnlyRgnSyncCount]).toEqual([1250, 1250])
  })

  it('counts overflow when there are more candidates than regions', () => {
    const { host } = scriptedHost()
    const recorder = usePointerDiagnosticsRecorder(host)
    recorder.recordRgnSync(10, 12, 3, true, 1, 2)
    recorder.recordRgnSync(10, 10, 5, false, 3, 4)
    recorder.recordRgnSync(8, 15, 1, false, 2, 6)
    expect(recorder.snapshot()).toMatchObject({
      rgnMaxRegionCount: 10,
      rgnMaxCandidateRegionCount: 15,
      rgnOverflowSyncCount: 2,
      rgnMaxOverflowCount: 7,
      nativeInputMaxRegionCount: 5,
      nativeHitRegionAverageDurationMs: 4,
      nativeHitRegionMaxDurationMs: 6,
    })
  })

  it('measures a drag from its first event to the next frame, one frame at a time', () => {
    const h = scriptedHost()
    const recorder = usePointerDiagnosticsRecorder(h.host)
    recorder.recordDragEventToNextFrame(1000)
    h.advance(8)
    recorder.recordDragEventToNextFrame(1008)
    expect(h.pendingFrames()).toBe(1)
    h.advance(8)
    h.runFrames()
    h.advance(4)
    recorder.recordDragEventToNextFrame(1016)
    h.runFrames()
    expect(recorder.snapshot()).toMatchObject({
      dragFrameSampleCount: 2,
      dragEventToFrameMaxMs: 16,
      dragEventToFrameAverageMs: 10,
      dragEventToFrameP95Ms: 16,
    })
  })

  it('counts routed member events only for positive finite ids', () => {
    const { host } = scriptedHost()
    const recorder = usePointerDiagnosticsRecorder(host)
    for (const id of [7, 7, 9000001, 0, -3, Number.NaN, Infinity, '7'] as unknown[]) recorder.recordNativeRoutedMemberEvent('move', id)
    recorder.recordNativeRoutedMemberEvent('button', 8)
    expect(recorder.snapshot()).toMatchObject({
      nativeRoutedMemberMoveCount: 3,
      nativeRoutedMemberButtonCount: 1,
      nativeRoutedDistinctMemberCount: 3,
    })
  })

  it('counts long tasks, page errors and rejections until disposed', () => {
    const h = scriptedHost({ heap: 12345 })
    const recorder = usePointerDiagnosticsRecorder(h.host)
    h.longTask(80)
    h.longTask(120)
    h.fire('error')
    h.fire('unhandledrejection')
    expect(recorder.snapshot()).toMatchObject({ longTaskCount: 2, longTaskTotalDurationMs: 200, scenarioErrorCount: 2, usedJsHeapBytes: 12345 })
    recorder.recordDragEventToNextFrame(1000)
    recorder.dispose()
    expect([h.observing(), h.listenerCount(), h.pendingFrames()]).toEqual([false, 0, 0])
  })

  it('starts over on reset and leaves the heap out when the browser does not tell it', () => {
    const h = scriptedHost({ longTasks: false })
    const recorder = usePointerDiagnosticsRecorder(h.host)
    expect(h.observing()).toBe(false)
    recorder.recordRgnSync(1, 2, 3, true, 4, 5)
    recorder.recordDragEventToNextFrame(1000)
    h.advance(50)
    recorder.reset()
    h.runFrames()
    const snapshot = recorder.snapshot()
    expect(snapshot.startedAt).toBe(1050)
    expect(snapshot.rgnSyncCount).toBe(0)
    expect(snapshot.dragFrameSampleCount).toBe(0)
    expect(snapshot.rgnAverageDurationMs).toBe(0)
    expect('usedJsHeapBytes' in snapshot).toBe(false)
  })
})
