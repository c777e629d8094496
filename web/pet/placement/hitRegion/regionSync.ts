// The hit-region sync's one state record: what was sent last, the queue of
// sync requests, the drag freezes and the timers. Each step is a plain
// function over this record.

import type { Ref } from 'vue'
import { getBridge, type Bridge } from '../../../shell/bridge'
import { reportAlert as defaultReportAlert } from '../../../services/alertReport'
import { logDiagnostic as defaultLogDiagnostic } from '../../../services/diagnosticLog'
import { readFlag, type Flag } from '../flag'
import { cutRevealStrip, type Rect, type RevealEdge } from './geometry'
import { currentPetScale, type RegionInputs } from './parts'

export interface RegionSyncMetrics {
  regionCount: number
  candidateRegionCount: number
  nativeInputRegionCount: number
  nativeInputUpdated: boolean
  rgnBuildDurationMs: number
  nativeHitRegionDurationMs: number
}

export interface MainHitRegionOptions {
  /** The pet window; null outside the native shell. */
  appWindow: Readonly<Ref<unknown | null>> | (() => unknown | null)
  petDockRef: Readonly<Ref<HTMLElement | null>>
  panelWindowVisible: Flag
  windowPassthrough: Flag
  chestOnlyInput: Flag
  petDockVisible: Flag
  getRoomPlimElements?: () => readonly Element[]
  getTaskbarRevealEdge?: () => RevealEdge | null | undefined
  onRegionSync?: (metrics: RegionSyncMetrics) => void
  getNativeInputStressGrid?: () => number
  shouldCollectVisualRegionCandidates?: () => boolean
  /** After each sync: the window's frame follows what the page now needs. */
  afterSync?: () => void
  bridge?: Bridge
  reportAlert?: (key: string) => void
  logDiagnostic?: typeof defaultLogDiagnostic
  now?: () => number
}

/** A dragged pet's regions held still: `frozen` covers `base` moved by `offset`, widened to the drag grid. */
export interface Freeze {
  base: Rect
  frozen: Rect
  offset: { dx: number; dy: number }
  /** The animation frame that moves `frozen` next. */
  frame: number | null
}

export interface MemberFreeze extends Freeze {
  element: Element
  memberId: number | null
}

export interface HitRegionSync {
  readonly options: MainHitRegionOptions
  readonly bridge: Bridge
  readonly reportAlert: (key: string) => void
  readonly logDiagnostic: typeof defaultLogDiagnostic
  readonly now: () => number

  /** The signature of the input regions and the key of the visual ones the native side holds. */
  lastSignature: string | null
  lastVisual: string | null
  /** Syncs asked for and syncs done, counted: a caller waits until `completed` reaches its number. */
  requested: number
  completed: number
  /** Some request since the last pass wants the input regions too. */
  pendingNativeInput: boolean
  running: boolean
  readonly waiting: { generation: number; resolve: () => void }[]
  coalescedFrame: number | null
  fanTimer: ReturnType<typeof setTimeout> | null

  own: Freeze | null
  member: MemberFreeze | null

  lastFailureLine: number
  watchdog: ReturnType<typeof setTimeout> | null
  chestMissingLogged: boolean
}

export function createHitRegionSync(options: MainHitRegionOptions): HitRegionSync {
  return {
    options,
    bridge: options.bridge ?? getBridge(),
    reportAlert: options.reportAlert ?? defaultReportAlert,
    logDiagnostic: options.logDiagnostic ?? defaultLogDiagnostic,
    now: options.now ?? (() => Date.now()),
    lastSignature: null,
    lastVisual: null,
    requested: 0,
    completed: 0,
    pendingNativeInput: false,
    running: false,
    waiting: [],
    coalescedFrame: null,
    fanTimer: null,
    own: null,
    member: null,
    lastFailureLine: -Infinity,
    watchdog: null,
    chestMissingLogged: false,
  }
}

export function appWindowOf(sync: HitRegionSync): unknown | null {
  const appWindow = sync.options.appWindow
  return typeof appWindow === 'function' ? appWindow() : appWindow.value
}

/** What the page and the freezes say now, for building the regions. */
export function regionInputs(sync: HitRegionSync): RegionInputs {
  const { options, own, member } = sync
  return {
    dock: options.petDockRef.value,
    petDockVisible: readFlag(options.petDockVisible),
    windowPassthrough: readFlag(options.windowPassthrough),
    chestOnlyInput: readFlag(options.chestOnlyInput),
    roomElements: options.getRoomPlimElements?.() ?? [],
    scale: currentPetScale(),
    ownFrozen: own?.frozen ?? null,
    member: member ? { element: member.element, memberId: member.memberId, frozen: member.frozen } : null,
  }
}

/** The rectangles without the strip an auto-hiding taskbar needs to reveal itself. */
export function cutReveal<T extends Rect>(sync: HitRegionSync, rects: T[]): T[] {
  return cutRevealStrip(rects, sync.options.getTaskbarRevealEdge?.() ?? null, window.innerWidth, window.innerHeight)
}

export const nextFrame = (work: () => void): number => requestAnimationFrame(() => work())
