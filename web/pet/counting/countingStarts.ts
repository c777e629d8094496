// What the counting starts on the pet page, each inside the page's scope:
// the presses it counts, the saves other windows and the click reports ask
// for, the keys (the page's own F5, the application shortcuts, the native
// key events), and the 5 s save with the blink while the pet can be seen;
// and the session's hold on the login changes.

import { watch, type Ref } from 'vue'
import { getAppShortcuts, type Shortcuts } from '../../shell/appShortcuts'
import { listenFlushClicksBeforeLogout, listenPersistClicksBeforeExit } from '../../shell/handshakes'
import { AUTH_LOGIN_SUCCESS_EVENT, AUTH_LOGOUT_EVENT, listenAuthLoginSuccess, listenAuthLogout } from '../../shell/modalBridge'
import { flushRoomClickReport } from '../../services/roomChannel/clickReports'
import { normalizeClickAccountCuid } from '../../models/counting/clickCounts'
import { persistCumulativeClickCount, persistKeyPressClickCount } from '../../models/counting/cumulativeClickStorage'
import type { GlobalStore } from '../../models/counting/globalStore'
import type { PetPageScope } from '../pageScope'
import { bindsF5 } from '../settings/appShortcutActions'
import { pageF5KeyListener } from './pageF5Keys'
import type { ClickCounting } from './useClickCounting'
import type { PetSession } from './usePetSession'

export const KEY_PRESS_SAVE_INTERVAL_MS = 5000

/** What the page learns of the build and the shortcuts, and the counting reads. */
export interface CountingFlags {
  devtoolsHotkeys: boolean
  f5BoundAsShortcut: boolean
}

/** "global-clap-mouse" and "gamepad-button-press": one click each. */
export function listenCountedPresses(scope: PetPageScope, counting: Pick<ClickCounting, 'countGlobalClap' | 'countGamepadPress'>): void {
  scope.listen('global-clap-mouse', () => counting.countGlobalClap())
  scope.listen('gamepad-button-press', () => counting.countGamepadPress())
}

/** The saves asked for: the room's click report before a logout, the counts before exit, and a forced save after a report. */
export function bindClickSaves(scope: PetPageScope, store: Pick<GlobalStore, 'isLoggedIn' | 'cumulativeClickCount' | 'userInfo'>): void {
  async function persistClicksBeforeExit(): Promise<void> {
    await persistKeyPressClickCount()
    if (store.isLoggedIn) await persistCumulativeClickCount(store.cumulativeClickCount, normalizeClickAccountCuid(store.userInfo?.cuid))
  }
  scope.keep('flush-before-logout', () => listenFlushClicksBeforeLogout(flushRoomClickReport))
  scope.keep('persist-before-exit', () => listenPersistClicksBeforeExit(persistClicksBeforeExit))
  scope.onDom(window, 'plim-click-report-success', () => void persistKeyPressClickCount(undefined, { force: true }))
}

export interface CountedKeysDeps {
  flags: CountingFlags
  handleAppShortcut(action: unknown): void
  /** After the shortcut record changed and F5's binding was read again. */
  afterShortcutsChanged(): void
}

/** The page's own F5, the application shortcuts with the record read once, then the native key events. */
export function bindCountedKeys(scope: PetPageScope, counting: Pick<ClickCounting, 'countKeyPress' | 'countKeyRelease'>, deps: CountedKeysDeps): void {
  if (scope.ended) return
  const f5 = { devtoolsHotkeys: () => deps.flags.devtoolsHotkeys, countKeyPress: counting.countKeyPress, countKeyRelease: counting.countKeyRelease }
  const readF5Binding = (shortcuts: Shortcuts | null | undefined) => void (deps.flags.f5BoundAsShortcut = bindsF5(shortcuts))
  scope.onDom(window, 'keydown', pageF5KeyListener(true, f5))
  scope.onDom(window, 'keyup', pageF5KeyListener(false, f5))
  scope.listen('app-shortcut', deps.handleAppShortcut)
  scope.listen<Shortcuts>('app-shortcuts-changed', (shortcuts) => {
    readF5Binding(shortcuts)
    deps.afterShortcutsChanged()
  })
  getAppShortcuts().then(readF5Binding, (error: unknown) => console.warn('[shortcuts] load failed', error))
  scope.listen<string>('key-press', (key) => counting.countKeyPress(String(key)))
  scope.listen<string>('key-release', (key) => counting.countKeyRelease(String(key)))
}

/** The key presses saved every 5 s; the pet blinks while it is shown and the page is seen (nothing is drawn otherwise). */
export function startCountingTimers(
  scope: PetPageScope,
  counting: Pick<ClickCounting, 'startBlink' | 'stopBlink'>,
  petVisible: Readonly<Ref<boolean>>,
  save: () => unknown = () => persistKeyPressClickCount(),
): void {
  if (scope.ended) return
  scope.every(KEY_PRESS_SAVE_INTERVAL_MS, () => void save())
  const followVisibility = () => {
    if (petVisible.value && document.visibilityState !== 'hidden') counting.startBlink()
    else counting.stopBlink()
  }
  followVisibility()
  scope.onDom(document, 'visibilitychange', followVisibility)
  scope.own(watch(petVisible, followVisibility))
}

/** A login or a logout, told on this page or by another window: the session follows it. */
export function bindLoginChanges(scope: PetPageScope, session: Pick<PetSession, 'refreshAfterLogin' | 'resetAfterLogout'>): void {
  scope.onDom(window, AUTH_LOGIN_SUCCESS_EVENT, () => void session.refreshAfterLogin())
  scope.onDom(window, AUTH_LOGOUT_EVENT, () => session.resetAfterLogout())
  scope.keep('login success', () => listenAuthLoginSuccess(() => void session.refreshAfterLogin()))
  scope.keep('logout', () => listenAuthLogout(() => session.resetAfterLogout()))
}
