// Sending one synthesis from the exchange tab: a guest is sent to the login
// window; otherwise the copies in the slots go to the service, one request at
// a time, and the new collectible is kept for the tab to show. Every attempt
// is tracked; a failure is counted and its error toasted.

import { ref } from 'vue'
import { reportSynthesisMergeClick, reportSynthesisMergeFail, reportSynthesisMergeSucc } from '../../../analytics/tracking'
import { reportAlert } from '../../../services/alertReport'
import { unwrapApiData } from '../../../services/apiClient'
import { synthesisAtlas, synthesisAtlasSame } from '../../../services/apiEndpoints'
import { parseApiErrorCode, showApiErrorToast } from '../../../services/errcode'
import { emitPanelRequestLogin } from '../../../models/panel/panelBridge'
import { useGlobalStore } from '../../../models/counting/globalStore'
import type { Slots, SynthesisMode } from './synthesisRules'

export interface SynthesisResult {
  asset_id: number
  asset_name: string
  asset_type: string
  rarity_type: string
}

type TrackMode = SynthesisMode['trackMode']

export interface SynthesisSubmitDeps {
  isLoggedIn(): boolean
  requestLogin(): void
  /** The service's answer for the mode's tab index (0 level-up, 1 same level); a refusal rejects. */
  synthesize(modeIndex: number, ids: number[]): Promise<SynthesisResult>
  businessCode(error: unknown): number | undefined
  showApiErrorToast(error: unknown): void
  reportAlert(key: string): void
  trackClick(mode: TrackMode): void
  trackSuccess(mode: TrackMode, item: { itemId: number; itemRarity: string; itemType: string }): void
  trackFailure(mode: TrackMode, reason: string): void
}

export function synthesisSubmitDeps(): SynthesisSubmitDeps {
  const store = useGlobalStore()
  return {
    isLoggedIn: () => store.isLoggedIn,
    requestLogin: () => void emitPanelRequestLogin(),
    synthesize: async (modeIndex, ids) => unwrapApiData<SynthesisResult>(await (modeIndex === 0 ? synthesisAtlas(ids) : synthesisAtlasSame(ids))),
    businessCode: parseApiErrorCode,
    showApiErrorToast,
    reportAlert,
    trackClick: reportSynthesisMergeClick,
    trackSuccess: reportSynthesisMergeSucc,
    trackFailure: reportSynthesisMergeFail,
  }
}

export function useSynthesisSubmit(deps: SynthesisSubmitDeps = synthesisSubmitDeps()) {
  const submitting = ref(false)
  const result = ref<SynthesisResult | null>(null)
  const successes = ref(0)

  /** Sends the filled slots of `mode`; `succeeded` runs once the result is kept, before the next request may start. */
  async function submit(mode: SynthesisMode, slots: Slots, succeeded: () => void): Promise<void> {
    if (submitting.value) return
    if (!deps.isLoggedIn()) {
      deps.trackClick(mode.trackMode)
      return deps.requestLogin()
    }
    submitting.value = true
    deps.trackClick(mode.trackMode)
    const ids = slots.filter((slot): slot is number => slot !== null)
    try {
      const reply = await deps.synthesize(mode.index, ids)
      result.value = { ...reply, rarity_type: String(reply.rarity_type ?? '').trim().toLowerCase() }
      deps.trackSuccess(mode.trackMode, { itemId: reply.asset_id, itemRarity: result.value.rarity_type, itemType: reply.asset_type })
      successes.value += 1
      succeeded()
    } catch (error) {
      console.warn('[synthesis] failed', error)
      deps.reportAlert(mode.alertKey)
      const code = deps.businessCode(error)
      deps.trackFailure(mode.trackMode, code === undefined ? 'api_error' : String(code))
      deps.showApiErrorToast(error)
    } finally {
      submitting.value = false
    }
  }

  return { submitting, result, successes, submit }
}
