// The thin layer between the pet page, which owns the panel's model, and the
// panel page that renders it: the five page-to-page events, the panel window
// commands and the list of panel tabs. Both pages import it.

import { emit, listen, type UnlistenFn } from '../../shell/bridge'
import { windowCommands } from '../../shell/commands/windows'

export const PANEL_STATE_EVENT = 'plim-panel-state'
export const PANEL_ROOM_MEMBERS_PATCH_EVENT = 'plim-panel-room-members-patch'
export const PANEL_ACTION_EVENT = 'plim-panel-action'
export const PANEL_WINDOW_CLOSED_EVENT = 'plim-panel-window-closed'
export const PANEL_REQUEST_LOGIN_EVENT = 'plim-panel-request-login'
/** Sent natively by `open_panel_window` to the panel with the tab it was opened on. */
export const PANEL_OPEN_TAB_EVENT = 'panel-open-tab'

export type PanelTab = 'bag' | 'atlas' | 'exchange' | 'room' | 'setting'

export const PANEL_TABS: ReadonlyArray<{ key: PanelTab | 'toggle'; labelKey: string }> = [
  { key: 'bag', labelKey: 'nav_bags' },
  { key: 'atlas', labelKey: 'nav_atlas' },
  { key: 'exchange', labelKey: 'nav_synthesis' },
  { key: 'room', labelKey: 'nav_rooms' },
  { key: 'setting', labelKey: 'nav_setting' },
  { key: 'toggle', labelKey: 'nav_shrink' },
]

const TAB_KEYS: ReadonlySet<string> = new Set(['bag', 'atlas', 'exchange', 'room', 'setting'])

/** True for the five tabs; "toggle" only collapses the rail. */
export function isPanelTab(key: unknown): key is PanelTab {
  return typeof key === 'string' && TAB_KEYS.has(key)
}

export const emitPanelState = (state: unknown): Promise<void> => emit(PANEL_STATE_EVENT, state)
export const emitPanelRoomMembersPatch = (patch: unknown): Promise<void> => emit(PANEL_ROOM_MEMBERS_PATCH_EVENT, patch)
export const emitPanelAction = (action: unknown): Promise<void> => emit(PANEL_ACTION_EVENT, action)
export const emitPanelWindowClosed = (): Promise<void> => emit(PANEL_WINDOW_CLOSED_EVENT)
export const emitPanelRequestLogin = (): Promise<void> => emit(PANEL_REQUEST_LOGIN_EVENT)

const withPayload =
  <T>(event: string) =>
  (handler: (payload: T) => void): Promise<UnlistenFn> =>
    listen<T>(event, (e) => handler(e.payload))
const withoutPayload =
  (event: string) =>
  (handler: () => void): Promise<UnlistenFn> =>
    listen(event, () => handler())

export const listenPanelState = withPayload<unknown>(PANEL_STATE_EVENT)
export const listenPanelRoomMembersPatch = withPayload<unknown>(PANEL_ROOM_MEMBERS_PATCH_EVENT)
export const listenPanelAction = withPayload<unknown>(PANEL_ACTION_EVENT)
export const listenPanelWindowClosed = withoutPayload(PANEL_WINDOW_CLOSED_EVENT)
export const listenPanelRequestLogin = withoutPayload(PANEL_REQUEST_LOGIN_EVENT)

export async function openPanelWindow(tab?: string | null): Promise<void> {
  await windowCommands.openPanelWindow({ payload: { tab: tab ?? null } })
}

export async function closePanelWindow(): Promise<void> {
  await windowCommands.closePanelWindow()
}

export async function raisePanelWindowAbovePets(): Promise<void> {
  await windowCommands.raisePanelWindowAbovePets()
}

let collapseChain: Promise<unknown> = Promise.resolve()

/** Collapse calls of one window reach the native side in order; a failure does not stop later ones. */
export function setPanelWindowCollapsed(collapsed: boolean): Promise<void> {
  const call = collapseChain.then(() => windowCommands.setPanelWindowCollapsed({ payload: { collapsed } })).then(() => undefined)
  collapseChain = call.catch(() => undefined)
  return call
}
