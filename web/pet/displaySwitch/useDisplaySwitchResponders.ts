// The pet page's answers to the display switch: before the move it notes
// where the pet stands (exact and as ratios); after the move it puts the pet
// back, exactly on a same-size screen, else by the ratios. It always answers,
// also after a failure, so the switch never waits for its timeout because of
// the page.

import type { DockPosition, ScreenSafeInsets } from '../../shell/dockGeometry'
import type { MainPetPlacement } from '../placement/mainPetPlacement'
import { anchorRange, dockOfPlacement, placementOfDock } from '../placement/placementRatios'
import type { MonitorSwitchLayoutRequest, MonitorSwitchPrepareRequest } from '../../models/desktop/displaySwitch'

export const VIEWPORT_MATCH_PX = 2
export const LAYOUT_WAIT_FRAMES = 40
export const SAFE_AREA_SETTLE_MS = 120

export interface SwitchSnapshot {
  requestId: string
  sourceViewportWidth: number
  sourceViewportHeight: number
  sourceDockLeft: number
  sourceDockTop: number
  placement: MainPetPlacement
}

export interface DisplaySwitchResponderDeps {
  viewport(): { width: number; height: number }
  dock(): DockPosition
  petScale(): number
  refreshSafeArea(): Promise<unknown>
  rawInsets(): ScreenSafeInsets
  /** Snaps the dock into the safe area at a position. */
  placeDock(position: DockPosition): void
  nextFrame(): Promise<void>
  sleep(ms: number): Promise<void>
  /** After the pet is placed: resize handling, member re-slot, placement save, hit regions. */
  afterLayout(): void
  answerPrepare(requestId: string): Promise<unknown>
  answerLayout(requestId: string): Promise<unknown>
}

const near = (a: number, b: number) => Math.abs(a - b) <= VIEWPORT_MATCH_PX

export function useDisplaySwitchResponders(deps: DisplaySwitchResponderDeps) {
  let snapshot: SwitchSnapshot | null = null

  const answer = (send: (id: string) => Promise<unknown>, id: string) =>
    send(id).catch((error: unknown) => console.warn('[switch-display] answer failed', error))

  async function handleSwitchPrepareRequest(request: MonitorSwitchPrepareRequest): Promise<void> {
    snapshot = null
    try {
      const before = deps.viewport()
      await deps.refreshSafeArea()
      const now = deps.viewport()
      if (near(before.width, now.width) && near(before.height, now.height)) {
        const dock = deps.dock()
        snapshot = {
          requestId: request.requestId,
          sourceViewportWidth: now.width,
          sourceViewportHeight: now.height,
          sourceDockLeft: dock.left,
          sourceDockTop: dock.top,
          placement: placementOfDock(dock, anchorRange(deps.petScale(), now.width, now.height, deps.rawInsets())),
        }
      }
    } catch (error) {
      console.warn('[switch-display] placement snapshot failed', error)
    }
    await answer(deps.answerPrepare, request.requestId)
  }

  async function handleSwitchLayoutRequest(request: MonitorSwitchLayoutRequest): Promise<void> {
    try {
      for (let frame = 0; frame < LAYOUT_WAIT_FRAMES; frame += 1) {
        const v = deps.viewport()
        if (near(v.width, request.targetWidth) && near(v.height, request.targetHeight)) break
        await deps.nextFrame()
      }
      await deps.refreshSafeArea()
      await deps.sleep(SAFE_AREA_SETTLE_MS)
      await deps.refreshSafeArea()
      await deps.nextFrame()
      const taken = snapshot?.requestId === request.requestId ? snapshot : null
      snapshot = null
      if (taken) {
        const v = deps.viewport()
        if (near(v.width, taken.sourceViewportWidth) && near(v.height, taken.sourceViewportHeight))
          deps.placeDock({ left: taken.sourceDockLeft, top: taken.sourceDockTop })
        else deps.placeDock(dockOfPlacement(taken.placement, anchorRange(deps.petScale(), v.width, v.height, deps.rawInsets())))
      }
      deps.afterLayout()
    } catch (error) {
      console.warn('[switch-display] layout failed', error)
    }
    await answer(deps.answerLayout, request.requestId)
  }

  return { handleSwitchPrepareRequest, handleSwitchLayoutRequest, hasSnapshot: () => snapshot !== null }
}
