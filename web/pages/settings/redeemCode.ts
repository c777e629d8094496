// Redemption of a gift code from the settings tab: one request at a time; a
// guest is sent to the login window instead, a blank code sends nothing.

import { ref } from 'vue'

export interface RedeemDeps {
  isLoggedIn(): boolean
  /** Closes the panel; false when the window could not be closed. */
  closePanel(): Promise<boolean>
  openLoginFlow(): void
  redeemUse(code: string): Promise<unknown>
  businessCode(error: unknown): number | undefined
  showApiErrorToast(error: unknown): void
  reportAlert(key: string): void
  toast(text: string): void
  text(key: string): string
  emitRedeemSuccess(): Promise<void>
  trackClick(): void
  trackSuccess(code: string): void
  trackFailure(code: string): void
}

export function createRedeemCode(deps: RedeemDeps) {
  const code = ref('')
  const redeeming = ref(false)

  async function submit(): Promise<void> {
    if (redeeming.value) return
    deps.trackClick()
    if (!deps.isLoggedIn()) {
      if (await deps.closePanel()) deps.openLoginFlow()
      return
    }
    const value = code.value.trim()
    if (value === '') {
      deps.toast(deps.text('setting_code_placeholder'))
      deps.trackFailure('code_required')
      return
    }
    redeeming.value = true
    try {
      await deps.redeemUse(value)
      deps.trackSuccess(value)
      deps.toast(deps.text('setting_redeem_success'))
      code.value = ''
      await deps.emitRedeemSuccess().catch((error: unknown) => console.warn('[redeem] success action failed', error))
    } catch (error) {
      const business = deps.businessCode(error)
      if (business !== undefined) {
        deps.trackFailure(String(business))
      } else {
        deps.trackFailure('api_error')
        deps.reportAlert('redeem:submit_failed')
      }
      deps.showApiErrorToast(error)
      console.warn('[redeem] failed', error)
    } finally {
      redeeming.value = false
    }
  }

  return { code, redeeming, submit }
}
