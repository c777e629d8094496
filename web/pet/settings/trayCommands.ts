// The tray's and the pet menu's choices as the native side reports them. While
// an update is forced only quit acts (and the panel request, which only shows
// the lock hint); every event has exactly one reaction.

import { reportAppExit } from '../../analytics/tracking'
import { listen, type UnlistenFn } from '../../shell/bridge'
import { listenAll } from '../../shell/listenAll'
import { quitApp, restartApp } from '../../shell/quitApp'

export const TRAY_QUIT_EVENT = 'tray-quit'
export const TRAY_RESTART_EVENT = 'tray-restart'
export const TRAY_TOGGLE_PET_VISIBILITY_EVENT = 'tray-toggle-pet-visibility'
export const TRAY_SET_PET_SCALE_EVENT = 'tray-set-pet-scale'
export const TRAY_SET_WINDOW_OPACITY_EVENT = 'tray-set-window-opacity'
export const TRAY_TOGGLE_WINDOW_PASSTHROUGH_EVENT = 'tray-toggle-window-passthrough'
export const TRAY_TOGGLE_GAME_MODE_EVENT = 'tray-toggle-game-mode'
export const DOCK_OPEN_PANEL_EVENT = 'dock-open-panel'

export const PANEL_TABS = ['bag', 'atlas', 'exchange', 'room', 'setting'] as const
export type PanelTab = (typeof PANEL_TABS)[number]

export interface TrayCommandDeps {
  listen(event: string, handler: (payload: unknown) => void): Promise<UnlistenFn>
  isForceUpdateLocked(): boolean
  /** Tracks "app_exit", then quits (the exit waits for the tracking as for the handshakes). */
  quitWithExitReport(): void
  restartApp(): void
  togglePetVisible(): void
  setPetScale(percent: number): void
  setWindowOpacity(percent: number): void
  toggleDragDisabled(): void
  /** The stored game mode, which the toggle turns over. */
  storedGameMode(): boolean
  setGameMode(on: boolean): void
  /** Opens the panel at a tab; under the lock it shows the lock hint instead. */
  openPanel(tab: PanelTab): void
}

function isPanelTab(value: unknown): value is PanelTab {
  return typeof value === 'string' && (PANEL_TABS as readonly string[]).includes(value)
}

function finiteNumber(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null
}

/** Binds the eight listeners; resolves to the function that removes them all, or rejects with none left bound. */
export async function bindTrayAndDockEvents(deps: TrayCommandDeps): Promise<UnlistenFn> {
  const unlocked =
    (reaction: (payload: unknown) => void) =>
    (payload: unknown): void => {
      if (!deps.isForceUpdateLocked()) reaction(payload)
    }
  const handlers: Array<[string, (payload: unknown) => void]> = [
    [TRAY_QUIT_EVENT, () => deps.quitWithExitReport()],
    [TRAY_RESTART_EVENT, unlocked(() => deps.restartApp())],
    [TRAY_TOGGLE_PET_VISIBILITY_EVENT, unlocked(() => deps.togglePetVisible())],
    [
      TRAY_SET_PET_SCALE_EVENT,
      unlocked((payload) => {
        const percent = finiteNumber(payload)
        if (percent !== null) deps.setPetScale(percent)
      }),
    ],
    [
      TRAY_SET_WINDOW_OPACITY_EVENT,
      unlocked((payload) => {
        const percent = finiteNumber(payload)
        if (percent !== null) deps.setWindowOpacity(percent)
      }),
    ],
    [TRAY_TOGGLE_WINDOW_PASSTHROUGH_EVENT, unlocked(() => deps.toggleDragDisabled())],
    [TRAY_TOGGLE_GAME_MODE_EVENT, unlocked(() => deps.setGameMode(!deps.storedGameMode()))],
    [
      DOCK_OPEN_PANEL_EVENT,
      (payload) => {
        if (isPanelTab(payload)) deps.openPanel(payload)
      },
    ],
  ]
  return listenAll(handlers.map(([event, handler]) => deps.listen(event, handler)))
}

/** The bus listener the page uses: the callback gets the payload. */
export const listenPayload = (event: string, handler: (payload: unknown) => void): Promise<UnlistenFn> =>
  listen(event, (e) => handler(e.payload))

/** The page's defaults for the bus, quitting and restarting; the pet page gives the rest. */
export function pageTrayCommandDeps(
  page: Omit<TrayCommandDeps, 'listen' | 'quitWithExitReport' | 'restartApp'>,
): TrayCommandDeps {
  return {
    listen: listenPayload,
    quitWithExitReport: () => void quitApp([reportAppExit()]),
    restartApp: () => void restartApp(),
    ...page,
  }
}
