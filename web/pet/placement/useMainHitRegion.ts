// The page side of the pet window's hit regions: measures what the page draws,
// sends the visual and input regions with `set_main_hit_region` whenever they
// may have changed (one call in flight, bursts coalesced, nothing sent when
// they are what was sent last), keeps them still during drags, and watches
// for chest buttons that take no input.

import { nextTick, type Ref } from 'vue'
import { getBridge, type Bridge } from '../../shell/bridge'
import { pointerCommands } from '../../shell/commands/mainWindow'
import { MAIN_PET_FULLSCREEN_SHELL, MAIN_PET_NATIVE_INPUT_POC } from '../../shell/desktopSettings'
import { reportAlert as defaultReportAlert } from '../../services/alertReport'
import { diagnosticErrorCode, logDiagnostic as defaultLogDiagnostic } from '../../services/diagnosticLog'
import {
  cutRevealStrip,
  inputSignature,
  MAX_VISUAL_REGIONS,
  pad,
  sameRect,
  shift,
  stressGrid,
  union,
  widenToGrid,
  type HitRegion,
  type Rect,
  type RevealEdge,
} from './hitRegionGeometry'
import {
  buildInputRegions,
  buildVisualRegions,
  currentPetScale,
  measureElement,
  paddedOwnPet,
  ROOM_DRAG_PAD,
  roomMemberId,
  type RegionInputs,
} from './hitRegionParts'

export const EMOTION_FAN_FOLLOW_UP_MS = 650
export const CHEST_INPUT_WATCHDOG_MS = 750
export const FAILURE_LINE_INTERVAL_MS = 60_000

export interface RegionSyncMetrics {
  regionCount: number
  candidateRegionCount: number
  nativeInputRegionCount: number
  nativeInputUpdated: boolean
  rgnBuildDurationMs: number
  nativeHitRegionDurationMs: number
}

type Flag = Readonly<Ref<boolean>> | (() => boolean)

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

const read = (flag: Flag) => (typeof flag === 'function' ? flag() : flag.value)

interface Freeze {
  base: Rect
  frozen: Rect
  offset: { dx: number; dy: number }
  frame: number | null
}

export function useMainHitRegion(options: MainHitRegionOptions) {
  const bridge = options.bridge ?? getBridge()
  const reportAlert = options.reportAlert ?? defaultReportAlert
  const logDiagnostic = options.logDiagnostic ?? defaultLogDiagnostic
  const now = options.now ?? (() => Date.now())
  const appWindow = () => (typeof options.appWindow === 'function' ? options.appWindow() : options.appWindow.value)

  let lastSignature: string | null = null
  let lastVisual: string | null = null
  let requested = 0
  let completed = 0
  let pendingNativeInput = false
  let running = false
  const waiting: { generation: number; resolve: () => void }[] = []
  let own: Freeze | null = null
  let member: (Freeze & { element: Element; memberId: number | null }) | null = null
  let fanTimer: ReturnType<typeof setTimeout> | null = null
  let lastFailureLine = -Infinity
  let watchdog: ReturnType<typeof setTimeout> | null = null
  let chestMissingLogged = false

  const inputs = (): RegionInputs => ({
    dock: options.petDockRef.value,
    petDockVisible: read(options.petDockVisible),
    windowPassthrough: read(options.windowPassthrough),
    chestOnlyInput: read(options.chestOnlyInput),
    roomElements: options.getRoomPlimElements?.() ?? [],
    scale: currentPetScale(),
    ownFrozen: own?.frozen ?? null,
    member: member ? { element: member.element, memberId: member.memberId, frozen: member.frozen } : null,
  })

  const revealEdge = () => options.getTaskbarRevealEdge?.() ?? null
  const cut = <T extends Rect>(rects: T[]) => cutRevealStrip(rects, revealEdge(), window.innerWidth, window.innerHeight)

  function chestWatchdog(state: RegionInputs, regions: HitRegion[]): void {
    const suspicious = state.chestOnlyInput && state.petDockVisible && !state.windowPassthrough && state.dock !== null && regions.length === 0
    if (!suspicious) {
      if (watchdog !== null) clearTimeout(watchdog)
      watchdog = null
      chestMissingLogged = false
      return
    }
    if (watchdog !== null || chestMissingLogged) return
    watchdog = setTimeout(() => {
      watchdog = null
      const later = inputs()
      if (!(later.chestOnlyInput && later.petDockVisible && !later.windowPassthrough && later.dock)) return
      const buttons = later.dock.querySelectorAll('.reward-btn').length
      const chestRegions = cut(buildInputRegions(later)).length
      if (chestRegions > 0) return
      chestMissingLogged = true
      void logDiagnostic('DESKTOP', 'chest_input_missing', { button_count: buttons, input_region_count: chestRegions }, 'warn')
    }, CHEST_INPUT_WATCHDOG_MS)
  }

  async function syncOnce(updateNativeInput: boolean): Promise<void> {
    if (appWindow() === null || appWindow() === undefined) return
    const started = performance.now()
    const state = inputs()
    const visual = cut(buildVisualRegions(state, MAX_VISUAL_REGIONS))
    let candidates = visual.length
    if (options.shouldCollectVisualRegionCandidates?.() && visual.length === MAX_VISUAL_REGIONS)
      candidates = buildVisualRegions(state, Infinity).length
    let inputRegions: HitRegion[] = []
    let signature: string | null = null
    let builtInputs = 0
    if (updateNativeInput) {
      const grid = Math.min(4, Math.max(1, Math.floor(options.getNativeInputStressGrid?.() ?? 1)))
      inputRegions = cut(stressGrid(buildInputRegions(state), grid))
      builtInputs = inputRegions.length
      chestWatchdog(state, inputRegions)
      signature = inputSignature(
        {
          petDockVisible: state.petDockVisible,
          windowPassthrough: state.windowPassthrough,
          chestOnlyInput: state.chestOnlyInput,
          panelWindowVisible: read(options.panelWindowVisible),
          screenX: window.screenX,
          screenY: window.screenY,
          innerWidth: window.innerWidth,
          innerHeight: window.innerHeight,
          devicePixelRatio: window.devicePixelRatio,
        },
        inputRegions,
      )
    }
    const sendInput = signature !== null && signature !== lastSignature
    const visualKey = `${state.windowPassthrough} ${JSON.stringify(visual)}`
    const built = performance.now()
    if (!sendInput && visualKey === lastVisual) return
    try {
      await pointerCommands.setMainHitRegion(
        {
          payload: {
            regions: visual,
            inputRegions: sendInput ? inputRegions : [],
            updateNativeInput: sendInput,
            windowPassthrough: state.windowPassthrough,
            nativeInput: MAIN_PET_FULLSCREEN_SHELL && MAIN_PET_NATIVE_INPUT_POC,
          },
        },
        bridge,
      )
      if (sendInput) lastSignature = signature
      lastVisual = visualKey
      lastFailureLine = -Infinity
    } catch (error) {
      lastVisual = null
      console.warn('[PLIM-PASSTHROUGH] syncMainHitRegion failed', error)
      reportAlert('desktop:window_hit_region_sync_failed')
      if (now() - lastFailureLine >= FAILURE_LINE_INTERVAL_MS) {
        lastFailureLine = now()
        void logDiagnostic(
          'DESKTOP',
          'operation_failed',
          {
            operation: 'hit_region_sync',
            reason_code: diagnosticErrorCode(error),
            visual_regions: visual.length,
            input_regions: builtInputs,
            chest_only: state.chestOnlyInput,
          },
          'error',
        )
      }
    }
    options.onRegionSync?.({
      regionCount: visual.length,
      candidateRegionCount: candidates,
      nativeInputRegionCount: sendInput ? inputRegions.length : 0,
      nativeInputUpdated: sendInput,
      rgnBuildDurationMs: built - started,
      nativeHitRegionDurationMs: performance.now() - built,
    })
  }

  async function pump(): Promise<void> {
    running = true
    try {
      while (completed < requested) {
        const generation = requested
        const native = pendingNativeInput
        pendingNativeInput = false
        try {
          await syncOnce(native)
        } catch (error) {
          console.warn('[PLIM-PASSTHROUGH] syncMainHitRegion failed', error)
        }
        completed = generation
        options.afterSync?.()
        const released = waiting.filter((caller) => caller.generation <= completed)
        waiting.splice(0, waiting.length, ...waiting.filter((caller) => caller.generation > completed))
        for (const caller of released) caller.resolve()
      }
    } finally {
      running = false
    }
  }

  /** Resolves once a sync that began after this call has finished. */
  function syncMainHitRegion(request: { updateNativeInput?: boolean } = {}): Promise<void> {
    requested += 1
    if (request.updateNativeInput !== false) pendingNativeInput = true
    const done = new Promise<void>((resolve) => waiting.push({ generation: requested, resolve }))
    if (!running) void pump()
    return done
  }

  const frame = (work: () => void) => requestAnimationFrame(() => work())

  function scheduleHitRegionAfterRoomPlimsDomUpdate(): void {
    void nextTick(() => frame(() => void syncMainHitRegion()))
  }

  let coalescedFrame: number | null = null
  function scheduleRoomPlimHitRegionSyncCoalesced(): void {
    if (coalescedFrame !== null) return
    coalescedFrame = frame(() => {
      coalescedFrame = null
      void syncMainHitRegion()
    })
  }

  function scheduleSyncHitRegionAfterPaint(updateNativeInput = true): void {
    frame(() => frame(() => void syncMainHitRegion({ updateNativeInput })))
  }

  function scheduleSyncHitRegionAfterEmotionFan(): void {
    scheduleSyncHitRegionAfterPaint()
    if (fanTimer !== null) clearTimeout(fanTimer)
    fanTimer = setTimeout(() => {
      fanTimer = null
      void syncMainHitRegion()
    }, EMOTION_FAN_FOLLOW_UP_MS)
  }

  function disposeEmotionFanSyncTimer(): void {
    if (fanTimer !== null) clearTimeout(fanTimer)
    fanTimer = null
    if (watchdog !== null) clearTimeout(watchdog)
    watchdog = null
  }

  // Follows a drag: at most one new grid rectangle per animation frame, sent without touching the overlay.
  function follow(freeze: Freeze | null, dx: number, dy: number): void {
    if (!freeze) return
    freeze.offset = { dx, dy }
    if (freeze.frame !== null) return
    freeze.frame = frame(() => {
      freeze.frame = null
      const next = widenToGrid(shift(freeze.base, freeze.offset.dx, freeze.offset.dy))
      if (sameRect(next, freeze.frozen)) return
      freeze.frozen = next
      void syncMainHitRegion({ updateNativeInput: false })
    })
  }

  const stop = (freeze: Freeze | null) => {
    if (freeze?.frame != null) cancelAnimationFrame(freeze.frame)
  }

  function beginFullscreenDragHitFreeze(): void {
    const dock = options.petDockRef.value
    const base = dock ? paddedOwnPet(dock, currentPetScale()) : null
    stop(own)
    own = base ? { base, frozen: widenToGrid(base), offset: { dx: 0, dy: 0 }, frame: null } : null
  }

  function followFullscreenDragHitByDelta(dx: number, dy: number): void {
    follow(own, dx, dy)
  }

  function endFullscreenDragHitFreeze(): void {
    stop(own)
    own = null
  }

  function beginFullscreenDockSnapHitFreeze(dx: number, dy: number): void {
    const dock = options.petDockRef.value
    const now = dock ? paddedOwnPet(dock, currentPetScale()) : null
    if (!now) return
    const path = union([now, shift(now, dx, dy)])
    stop(own)
    if (path) own = { base: now, frozen: widenToGrid(path), offset: { dx: 0, dy: 0 }, frame: null }
  }

  function beginRoomPlimDragHitFreeze(element: Element): void {
    const r = measureElement(element)
    stop(member)
    if (!r) {
      member = null
      return
    }
    const base = pad(r, ROOM_DRAG_PAD, ROOM_DRAG_PAD, ROOM_DRAG_PAD, ROOM_DRAG_PAD)
    member = { element, memberId: roomMemberId(element), base, frozen: widenToGrid(base), offset: { dx: 0, dy: 0 }, frame: null }
  }

  function followRoomPlimDragHitByDelta(dx: number, dy: number): void {
    follow(member, dx, dy)
  }

  function endRoomPlimDragHitFreeze(): void {
    stop(member)
    member = null
  }

  function beginRoomPlimDockSnapHitFreeze(dx: number, dy: number): void {
    if (!member) return
    const from = shift(member.base, member.offset.dx, member.offset.dy)
    const path = union([from, shift(from, dx, dy)])
    stop(member)
    if (path) member = { ...member, frozen: widenToGrid(path), frame: null }
  }

  return {
    syncMainHitRegion,
    scheduleHitRegionAfterRoomPlimsDomUpdate,
    scheduleRoomPlimHitRegionSyncCoalesced,
    scheduleSyncHitRegionAfterPaint,
    scheduleSyncHitRegionAfterEmotionFan,
    beginFullscreenDragHitFreeze,
    followFullscreenDragHitByDelta,
    endFullscreenDragHitFreeze,
    beginFullscreenDockSnapHitFreeze,
    beginRoomPlimDragHitFreeze,
    followRoomPlimDragHitByDelta,
    endRoomPlimDragHitFreeze,
    beginRoomPlimDockSnapHitFreeze,
    disposeEmotionFanSyncTimer,
  }
}

export type MainHitRegion = ReturnType<typeof useMainHitRegion>
