// Lays the pet window out again after something changed its layout: a new
// pet size, the corner chosen in the settings, or any other request.

export const PET_SCALE_RELOCATE_SUSPEND_MS = 320

export interface MainWindowRelayoutDeps {
  nextRenderAndFrame(): Promise<void>
  suspendContentBoundsRelocate(ms: number): void
  syncContentBounds(request: { relocate: boolean }): Promise<void>
  /** Puts the dock into the stored corner. */
  applyCornerPlacement(): Promise<void>
  /** Makes the window cover its monitor again. */
  clampToMonitor(): Promise<unknown>
  /** The placement's resize handling. */
  onWindowResize(): void
  syncHitRegions(): void
  invalidateHoverRects(): void
  schedulePlacementSave(): void
}

export async function relayoutMainWindow(deps: MainWindowRelayoutDeps, reason = 'manual'): Promise<void> {
  try {
    await deps.nextRenderAndFrame()
    if (reason === 'pet-scale') {
      // The pet grew or shrank where it stands: it is not sent back to its origin.
      deps.suspendContentBoundsRelocate(PET_SCALE_RELOCATE_SUSPEND_MS)
      await deps.syncContentBounds({ relocate: false })
    } else if (reason === 'corner-applied') {
      await deps.syncContentBounds({ relocate: false })
      await deps.applyCornerPlacement()
    } else {
      await deps.syncContentBounds({ relocate: true })
      await deps.clampToMonitor()
    }
  } catch (error) {
    console.warn(`[main-window-layout] relayout ${reason} failed`, error)
  }
  deps.onWindowResize()
  deps.syncHitRegions()
  deps.invalidateHoverRects()
  deps.schedulePlacementSave()
}
