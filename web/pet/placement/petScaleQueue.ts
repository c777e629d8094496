// The pet's size, changed by the tray, the settings tab and its slider: the
// newest size wins, one application runs at a time, and while the settings
// slider is held the window's facts are read once and every size is applied
// at once, with the expensive relayout left for 80 ms after the release.

import { getCurrentScope, nextTick, onScopeDispose, ref } from 'vue'
import { getBridge } from '../../shell/bridge'
import { applyPetScale, clampPetScale } from '../../shell/desktopSettings'
import { syncNativeMenuLocale } from '../../services/nativeMenu'
import { listenSettingsPetScale, listenSettingsPetScaleDrag } from '../../shell/settingsBroadcast'
import { reportAlert } from '../../services/alertReport'
import { diagnosticErrorCode, logDiagnostic } from '../../services/diagnosticLog'
import type { PetPageScope } from '../pageScope'

export const PET_SCALE_DRAG_END_MS = 80
export const PET_SCALE_RELAYOUT_MS = 80

export interface PetScaleQueueDeps {
  /** The size the page drew at start, in percent. */
  initialScale: number
  /** Sets the page's scale variable. */
  applyPetScale(percent: number): void
  /** The placement keeps the dock inside the window at this size. */
  afterPetScaleApplied(percent: number): void
  /** One hit-region sync for a burst of changes. */
  scheduleHitRegionSyncCoalesced(): void
  syncHitRegions(): void
  nextRender(): Promise<void>
  /** The window's scale factor and outer position, read when the slider is pressed. */
  readWindowGeometry(): Promise<unknown>
  relayout(reason: 'pet-scale'): void
  schedulePlacementSave(): void
  syncNativeMenu(): void
  reportApplyFailure(percent: number, error: unknown): void
}

export interface PetScaleQueue {
  applyPetScaleQueued(percent: number): Promise<void>
  handlePetScaleDrag(active: boolean): Promise<void>
  /** The size drawn now, in percent. */
  appliedScale(): number
  /** The slider is held, or its release has not been worked off yet. */
  dragRunning(): boolean
  dispose(): void
}

export function createPetScaleQueue(deps: PetScaleQueueDeps): PetScaleQueue {
  // Reactive: what is drawn from the size follows it.
  const drawn = ref(clampPetScale(deps.initialScale))
  let pending: number | null = null
  let busy = false
  let running: Promise<void> = Promise.resolve()
  const drag = { active: false, ready: false, pending: null as number | null, generation: 0, marker: false }
  let endTimer: ReturnType<typeof setTimeout> | null = null
  let relayoutTimer: ReturnType<typeof setTimeout> | null = null
  let endChain: Promise<void> = Promise.resolve()

  function scheduleRelayout(): void {
    if (relayoutTimer !== null) clearTimeout(relayoutTimer)
    relayoutTimer = setTimeout(() => {
      relayoutTimer = null
      deps.relayout('pet-scale')
    }, PET_SCALE_RELAYOUT_MS)
    deps.schedulePlacementSave()
  }

  async function applyOne(scale: number): Promise<void> {
    // A bigger pet is kept inside the window before it is drawn bigger.
    if (scale > drawn.value) deps.afterPetScaleApplied(scale)
    deps.applyPetScale(scale)
    deps.afterPetScaleApplied(scale)
    drawn.value = scale
    if (drag.active) {
      deps.scheduleHitRegionSyncCoalesced()
      return
    }
    await deps.nextRender()
    deps.syncHitRegions()
  }

  async function run(): Promise<void> {
    let changed = false
    try {
      await drain(() => (changed = true))
      if (!changed) return
      if (!drag.active && !drag.marker) scheduleRelayout()
      deps.syncNativeMenu()
    } catch (error) {
      console.warn('[pet-scale] queue failed', error)
    } finally {
      // Cleared in the same turn the loop ends in: a later request starts a new run.
      busy = false
    }
  }

  async function drain(onChange: () => void): Promise<void> {
    while (pending !== null) {
      const scale = pending
      pending = null
      // Until the pressed slider's window facts are in, only the newest size is kept.
      if (drag.active && !drag.ready) {
        drag.pending = scale
        continue
      }
      if (scale === drawn.value) continue
      onChange()
      try {
        await applyOne(scale)
      } catch (error) {
        deps.reportApplyFailure(scale, error)
      }
    }
  }

  function applyPetScaleQueued(percent: number): Promise<void> {
    pending = clampPetScale(percent)
    // A size asked for outside a drag is newer than one a drag still holds.
    if (!drag.active) drag.pending = null
    if (busy) return running
    busy = true
    running = run()
    return running
  }

  function cancelEndTimer(): void {
    if (endTimer !== null) clearTimeout(endTimer)
    endTimer = null
  }

  async function startDrag(): Promise<void> {
    drag.generation += 1
    const generation = drag.generation
    drag.active = true
    drag.ready = false
    try {
      await deps.readWindowGeometry()
      if (generation === drag.generation && drag.active) drag.marker = true
    } catch (error) {
      console.warn('[pet-scale] drag start read failed', error)
    }
    if (generation !== drag.generation) return
    drag.ready = true
    const held = drag.pending
    drag.pending = null
    // A size still waiting in the queue is newer than the held one.
    if (held !== null && pending === null) await applyPetScaleQueued(held)
  }

  async function finishDrag(generation: number): Promise<void> {
    if (generation !== drag.generation || drag.active) return
    drag.marker = false
    try {
      deps.afterPetScaleApplied(drawn.value)
      await deps.nextRender()
      deps.syncHitRegions()
      scheduleRelayout()
    } catch (error) {
      console.warn('[pet-scale] drag end failed', error)
    }
  }

  function handlePetScaleDrag(active: boolean): Promise<void> {
    cancelEndTimer()
    if (active) return startDrag()
    drag.active = false
    const generation = drag.generation
    endTimer = setTimeout(() => {
      endTimer = null
      endChain = endChain.then(() => finishDrag(generation))
    }, PET_SCALE_DRAG_END_MS)
    return Promise.resolve()
  }

  function dispose(): void {
    cancelEndTimer()
    if (relayoutTimer !== null) clearTimeout(relayoutTimer)
    relayoutTimer = null
  }
  // Built outside any component (a test), the caller disposes itself.
  if (getCurrentScope()) onScopeDispose(dispose)

  return {
    applyPetScaleQueued,
    handlePetScaleDrag,
    appliedScale: () => drawn.value,
    dragRunning: () => drag.active || drag.marker,
    dispose,
  }
}

export interface PagePetScaleParts {
  initialScale: number
  afterPetScaleApplied(percent: number): void
  scheduleHitRegionSyncCoalesced(): void
  syncHitRegions(): void
  relayout(reason: 'pet-scale'): void
  schedulePlacementSave(): void
}

/** The queue on the pet page: the document's scale variable, the pet window, the menus and the failure reports. */
export function pagePetScaleQueueDeps(parts: PagePetScaleParts): PetScaleQueueDeps {
  const bridge = getBridge()
  return {
    ...parts,
    applyPetScale: (percent) => applyPetScale(percent),
    nextRender: () => nextTick(),
    readWindowGeometry: () => {
      const win = bridge.getCurrentWindow()
      return Promise.all([win.scaleFactor(), win.outerPosition()])
    },
    syncNativeMenu: () => void syncNativeMenuLocale(),
    reportApplyFailure: (percent, error) => {
      console.warn('[pet-scale] apply failed', error)
      reportAlert('desktop:pet_scale_apply_failed')
      void logDiagnostic(
        'DESKTOP',
        'operation_failed',
        { operation: 'pet_scale_apply', scale_percent: percent, reason_code: diagnosticErrorCode(error) },
        'warn',
      )
    },
  }
}

/** The settings tab's size and its slider's press and release. */
export function listenPetScale(scope: PetPageScope, queue: PetScaleQueue): void {
  scope.keep('pet scale', () => listenSettingsPetScale((percent) => void queue.applyPetScaleQueued(percent)))
  scope.keep('pet scale', () => listenSettingsPetScaleDrag((active) => void queue.handlePetScaleDrag(active)))
}
