// The click counts the panel shows, sent on their own while it is open. Every
// counted input changes them and nothing else the panel shows, so a burst of
// keys must not rebuild the panel's whole view: the counts go as a small
// update at most once per animation frame, and only when no whole state
// carried them already. An update takes its place in the stream of states
// (same stream id, the next revision), so a later whole state supersedes it
// and an older one is dropped by the panel as any stale state is.

import { watch } from 'vue'
import { emit, listen, type UnlistenFn } from '../../shell/bridge'
import { animationFrames, type FrameScheduler } from '../counting/frameSampled'

/** Pet page → panel: `PanelCountsUpdate`. */
export const PANEL_COUNTS_EVENT = 'plim-panel-counts'

export interface PanelCounts {
  localClickCount: number
  cumulativeClickCount: number
}

export interface PanelCountsUpdate extends PanelCounts {
  streamId: string
  revision: number
}

export const emitPanelCounts = (update: PanelCountsUpdate): Promise<void> => emit(PANEL_COUNTS_EVENT, update)
export const listenPanelCounts = (handler: (payload: unknown) => void): Promise<UnlistenFn> =>
  listen<unknown>(PANEL_COUNTS_EVENT, (e) => handler(e.payload))

const count = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)

/** The update with every field of the right type, or null. */
export function readPanelCountsUpdate(raw: unknown): PanelCountsUpdate | null {
  if (typeof raw !== 'object' || raw === null) return null
  const r = raw as Record<string, unknown>
  if (typeof r.streamId !== 'string' || !count(r.revision) || !count(r.localClickCount) || !count(r.cumulativeClickCount)) return null
  return { streamId: r.streamId, revision: r.revision, localClickCount: r.localClickCount, cumulativeClickCount: r.cumulativeClickCount }
}

export interface PanelCountsFollowerDeps {
  read(): PanelCounts
  /** Sends the counts (the model decides whether it may now). */
  send(counts: PanelCounts): void
  frames?: FrameScheduler
}

/** Follows the counts while the panel is open and sends their change once a frame. */
export function panelCountsFollower(deps: PanelCountsFollowerDeps) {
  const frames = deps.frames ?? animationFrames
  let carried: PanelCounts | null = null
  let pending: number | null = null
  let stopWatch: (() => void) | null = null

  const frame = () => {
    pending = null
    const counts = deps.read()
    if (carried && carried.localClickCount === counts.localClickCount && carried.cumulativeClickCount === counts.cumulativeClickCount) return
    deps.send(counts)
  }

  function follow(open: boolean): void {
    if (open) {
      const read = () => {
        const counts = deps.read()
        return [counts.localClickCount, counts.cumulativeClickCount]
      }
      stopWatch ??= watch(read, () => void (pending ??= frames.request(frame)), { flush: 'sync' })
      return
    }
    stopWatch?.()
    stopWatch = null
    if (pending !== null) frames.cancel(pending)
    pending = null
  }

  return {
    follow,
    /** A state or an update carried these counts to the panel. */
    carried: (counts: PanelCounts) => void (carried = { ...counts }),
  }
}
