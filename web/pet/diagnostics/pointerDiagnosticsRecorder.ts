// Internal-testing builds only: what hit-region syncs, routed native pointer
// events and drags cost, for the page's capacity experiment to read.

export const POINTER_SAMPLE_LIMIT = 2000

/** The browser facilities the recorder uses; a page passes its own window. */
export interface RecorderHost {
  performance: { now(): number; memory?: { usedJSHeapSize?: unknown } }
  requestAnimationFrame(callback: (time: number) => void): number
  cancelAnimationFrame(handle: number): void
  addEventListener(type: 'error' | 'unhandledrejection', listener: () => void): void
  removeEventListener(type: 'error' | 'unhandledrejection', listener: () => void): void
  PerformanceObserver?: {
    new (callback: (list: { getEntries(): Array<{ duration: number }> }) => void): {
      observe(options: { type: string; buffered?: boolean }): void
      disconnect(): void
    }
    supportedEntryTypes?: readonly string[]
  }
}

export interface PointerDiagnosticsSnapshot {
  startedAt: number
  rgnSyncCount: number
  rgnMaxRegionCount: number
  rgnMaxCandidateRegionCount: number
  rgnOverflowSyncCount: number
  rgnMaxOverflowCount: number
  nativeInputMaxRegionCount: number
  nativeInputSyncCount: number
  visualOnlyRgnSyncCount: number
  rgnAverageDurationMs: number
  rgnDurationP95Ms: number
  rgnMaxDurationMs: number
  nativeHitRegionAverageDurationMs: number
  nativeHitRegionDurationP95Ms: number
  nativeHitRegionMaxDurationMs: number
  nativeRoutedMemberMoveCount: number
  nativeRoutedMemberButtonCount: number
  nativeRoutedDistinctMemberCount: number
  dragFrameSampleCount: number
  dragEventToFrameAverageMs: number
  dragEventToFrameP95Ms: number
  dragEventToFrameMaxMs: number
  longTaskCount: number
  longTaskTotalDurationMs: number
  scenarioErrorCount: number
  usedJsHeapBytes?: number
}

export interface PointerDiagnosticsRecorder {
  recordRgnSync(
    regionCount: number,
    candidateRegionCount: number,
    nativeInputRegionCount: number,
    nativeInputUpdated: boolean,
    rgnBuildDurationMs: number,
    nativeHitRegionDurationMs: number,
  ): void
  recordDragEventToNextFrame(eventTime: number): void
  recordNativeRoutedMemberEvent(kind: 'move' | 'button' | string, memberId: unknown): void
  reset(): void
  snapshot(): PointerDiagnosticsSnapshot
  dispose(): void
}

/** The value at index min(n − 1, ceil(0.95 n) − 1) of the sorted list; 0 when empty. */
export function percentile95(samples: readonly number[]): number {
  if (samples.length === 0) return 0
  const sorted = [...samples].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.ceil(0.95 * sorted.length) - 1)]!
}

/** Sum, largest and the latest samples of one duration. */
class DurationSeries {
  sum = 0
  max = 0
  samples: number[] = []

  add(value: number): void {
    this.sum += value
    this.max = Math.max(this.max, value)
    this.samples.push(value)
    if (this.samples.length > POINTER_SAMPLE_LIMIT) this.samples.shift()
  }

  average(count: number): number {
    return count > 0 ? this.sum / count : 0
  }
}

function freshState(now: number) {
  return {
    startedAt: now,
    rgnSyncCount: 0,
    rgnMaxRegionCount: 0,
    rgnMaxCandidateRegionCount: 0,
    rgnOverflowSyncCount: 0,
    rgnMaxOverflowCount: 0,
    nativeInputMaxRegionCount: 0,
    nativeInputSyncCount: 0,
    visualOnlyRgnSyncCount: 0,
    rgnBuild: new DurationSeries(),
    nativeHitRegion: new DurationSeries(),
    routedMoves: 0,
    routedButtons: 0,
    routedMembers: new Set<number>(),
    dragCount: 0,
    drag: new DurationSeries(),
    longTaskCount: 0,
    longTaskTotalDurationMs: 0,
    errorCount: 0,
  }
}

export function usePointerDiagnosticsRecorder(host: RecorderHost = window as unknown as RecorderHost): PointerDiagnosticsRecorder {
  let state = freshState(host.performance.now())
  let pendingDragStart: number | null = null
  let pendingFrame: number | null = null

  const countError = () => {
    state.errorCount += 1
  }
  host.addEventListener('error', countError)
  host.addEventListener('unhandledrejection', countError)

  let observer: { disconnect(): void } | null = null
  const Observer = host.PerformanceObserver
  if (Observer && (Observer.supportedEntryTypes ?? []).includes('longtask')) {
    try {
      const created = new Observer((list) => {
        for (const entry of list.getEntries()) {
          state.longTaskCount += 1
          state.longTaskTotalDurationMs += entry.duration
        }
      })
      created.observe({ type: 'longtask', buffered: true })
      observer = created
    } catch {
      observer = null
    }
  }

  const cancelFrame = () => {
    if (pendingFrame !== null) host.cancelAnimationFrame(pendingFrame)
    pendingFrame = null
    pendingDragStart = null
  }

  return {
    recordRgnSync(regionCount, candidateRegionCount, nativeInputRegionCount, nativeInputUpdated, rgnBuildDurationMs, nativeHitRegionDurationMs) {
      state.rgnSyncCount += 1
      state.rgnMaxRegionCount = Math.max(state.rgnMaxRegionCount, regionCount)
      state.rgnMaxCandidateRegionCount = Math.max(state.rgnMaxCandidateRegionCount, candidateRegionCount)
      const overflow = Math.max(0, candidateRegionCount - regionCount)
      if (overflow > 0) {
        state.rgnOverflowSyncCount += 1
        state.rgnMaxOverflowCount = Math.max(state.rgnMaxOverflowCount, overflow)
      }
      state.nativeInputMaxRegionCount = Math.max(state.nativeInputMaxRegionCount, nativeInputRegionCount)
      state.rgnBuild.add(rgnBuildDurationMs)
      state.nativeHitRegion.add(nativeHitRegionDurationMs)
      if (nativeInputUpdated) state.nativeInputSyncCount += 1
      else state.visualOnlyRgnSyncCount += 1
    },
    recordDragEventToNextFrame(eventTime) {
      pendingDragStart ??= eventTime
      if (pendingFrame !== null) return
      pendingFrame = host.requestAnimationFrame(() => {
        const start = pendingDragStart
        pendingFrame = null
        pendingDragStart = null
        if (start === null) return
        state.dragCount += 1
        state.drag.add(host.performance.now() - start)
      })
    },
    recordNativeRoutedMemberEvent(kind, memberId) {
      if (typeof memberId !== 'number' || !Number.isFinite(memberId) || memberId <= 0) return
      state.routedMembers.add(memberId)
      if (kind === 'move') state.routedMoves += 1
      else state.routedButtons += 1
    },
    reset() {
      cancelFrame()
      state = freshState(host.performance.now())
    },
    snapshot() {
      const snapshot: PointerDiagnosticsSnapshot = {
        startedAt: state.startedAt,
        rgnSyncCount: state.rgnSyncCount,
        rgnMaxRegionCount: state.rgnMaxRegionCount,
        rgnMaxCandidateRegionCount: state.rgnMaxCandidateRegionCount,
        rgnOverflowSyncCount: state.rgnOverflowSyncCount,
        rgnMaxOverflowCount: state.rgnMaxOverflowCount,
        nativeInputMaxRegionCount: state.nativeInputMaxRegionCount,
        nativeInputSyncCount: state.nativeInputSyncCount,
        visualOnlyRgnSyncCount: state.visualOnlyRgnSyncCount,
        rgnAverageDurationMs: state.rgnBuild.average(state.rgnSyncCount),
        rgnDurationP95Ms: percentile95(state.rgnBuild.samples),
        rgnMaxDurationMs: state.rgnBuild.max,
        nativeHitRegionAverageDurationMs: state.nativeHitRegion.average(state.rgnSyncCount),
        nativeHitRegionDurationP95Ms: percentile95(state.nativeHitRegion.samples),
        nativeHitRegionMaxDurationMs: state.nativeHitRegion.max,
        nativeRoutedMemberMoveCount: state.routedMoves,
        nativeRoutedMemberButtonCount: state.routedButtons,
        nativeRoutedDistinctMemberCount: state.routedMembers.size,
        dragFrameSampleCount: state.dragCount,
        dragEventToFrameAverageMs: state.drag.average(state.dragCount),
        dragEventToFrameP95Ms: percentile95(state.drag.samples),
        dragEventToFrameMaxMs: state.drag.max,
        longTaskCount: state.longTaskCount,
        longTaskTotalDurationMs: state.longTaskTotalDurationMs,
        scenarioErrorCount: state.errorCount,
      }
      const used = host.performance.memory?.usedJSHeapSize
      if (typeof used === 'number' && Number.isFinite(used)) snapshot.usedJsHeapBytes = used
      return snapshot
    },
    dispose() {
      cancelFrame()
      observer?.disconnect()
      observer = null
      host.removeEventListener('error', countError)
      host.removeEventListener('unhandledrejection', countError)
    },
  }
}
