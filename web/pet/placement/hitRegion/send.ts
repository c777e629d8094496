// One sync: measures the page, and sends the visual regions (and the input
// regions when asked) with `set_main_hit_region`, unless they are what the
// native side holds already. A failure alerts each time and writes one line
// a minute.

import { pointerCommands } from '../../../shell/commands/mainWindow'
import { MAIN_PET_FULLSCREEN_SHELL, MAIN_PET_NATIVE_INPUT_POC } from '../../../shell/desktopSettings'
import { diagnosticErrorCode } from '../../../services/diagnosticLog'
import { readFlag } from '../flag'
import { inputSignature, MAX_VISUAL_REGIONS, stressGrid, type HitRegion } from './geometry'
import { buildInputRegions, buildVisualRegions, type RegionInputs } from './parts'
import { watchChestInput } from './chestWatchdog'
import { appWindowOf, cutReveal, regionInputs, type HitRegionSync } from './regionSync'

export const FAILURE_LINE_INTERVAL_MS = 60_000

/** The window's own state joins the regions in the signature: a moved or rescaled window sends them again. */
function signatureOf(sync: HitRegionSync, state: RegionInputs, regions: readonly HitRegion[]): string {
  return inputSignature(
    {
      petDockVisible: state.petDockVisible,
      windowPassthrough: state.windowPassthrough,
      chestOnlyInput: state.chestOnlyInput,
      panelWindowVisible: readFlag(sync.options.panelWindowVisible),
      screenX: window.screenX,
      screenY: window.screenY,
      innerWidth: window.innerWidth,
      innerHeight: window.innerHeight,
      devicePixelRatio: window.devicePixelRatio,
    },
    regions,
  )
}

export async function syncOnce(sync: HitRegionSync, updateNativeInput: boolean): Promise<void> {
  const options = sync.options
  if (appWindowOf(sync) === null || appWindowOf(sync) === undefined) return
  const started = performance.now()
  const state = regionInputs(sync)
  const visual = cutReveal(sync, buildVisualRegions(state, MAX_VISUAL_REGIONS))
  let candidates = visual.length
  if (options.shouldCollectVisualRegionCandidates?.() && visual.length === MAX_VISUAL_REGIONS)
    candidates = buildVisualRegions(state, Infinity).length
  let inputRegions: HitRegion[] = []
  let signature: string | null = null
  if (updateNativeInput) {
    const grid = Math.min(4, Math.max(1, Math.floor(options.getNativeInputStressGrid?.() ?? 1)))
    inputRegions = cutReveal(sync, stressGrid(buildInputRegions(state), grid))
    watchChestInput(sync, state, inputRegions)
    signature = signatureOf(sync, state, inputRegions)
  }
  const sendInput = signature !== null && signature !== sync.lastSignature
  const visualKey = `${state.windowPassthrough} ${JSON.stringify(visual)}`
  const built = performance.now()
  if (!sendInput && visualKey === sync.lastVisual) return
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
      sync.bridge,
    )
    if (sendInput) sync.lastSignature = signature
    sync.lastVisual = visualKey
    sync.lastFailureLine = -Infinity
  } catch (error) {
    sync.lastVisual = null
    console.warn('[PLIM-PASSTHROUGH] syncMainHitRegion failed', error)
    sync.reportAlert('desktop:window_hit_region_sync_failed')
    if (sync.now() - sync.lastFailureLine >= FAILURE_LINE_INTERVAL_MS) {
      sync.lastFailureLine = sync.now()
      void sync.logDiagnostic(
        'DESKTOP',
        'operation_failed',
        {
          operation: 'hit_region_sync',
          reason_code: diagnosticErrorCode(error),
          visual_regions: visual.length,
          input_regions: inputRegions.length,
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
