// A window's part of the relay, by its label: the toast window takes relayed
// toasts and answers pings; a local host takes toasts while it is visible;
// any other window listens for the toast window's readiness and pings it.

import type { UnlistenFn } from '../../shell/bridge'
import { announce, showOverlayWindow } from './overlay'
import { handleToastPayload } from './receive'
import {
  LOCAL_TOAST_HOST_LABELS,
  TOAST_EVENT,
  TOAST_OVERLAY_EVENT,
  TOAST_PING_EVENT,
  TOAST_READY_EVENT,
  TOAST_WINDOW_LABEL,
  ignore,
  isWindowVisible,
  type ToastRelayState,
} from './relay'

/** Installs the listeners; returns the function that removes them (also those still being registered). */
export function installCrossWindowToast(relay: ToastRelayState): () => void {
  const bridge = relay.deps.bridge()
  let removed = false
  const releases: UnlistenFn[] = []
  const keep = (registration: Promise<UnlistenFn>) =>
    registration.then(
      (release) => {
        if (removed) release()
        else releases.push(release)
      },
      (error: unknown) => console.warn('[toast] listen failed', error),
    )

  const install = async () => {
    const label = await bridge.windowLabel()
    if (removed) return
    if (label === TOAST_WINDOW_LABEL) {
      await Promise.all([
        keep(bridge.listen(TOAST_OVERLAY_EVENT, (e) => handleToastPayload(relay, e.payload))),
        keep(bridge.listen(TOAST_PING_EVENT, () => announce(relay))),
      ])
      if (removed) return
      announce(relay)
      await showOverlayWindow(relay)
      if (!removed) relay.overlayDrawing.foldWhenIdle()
    } else if (LOCAL_TOAST_HOST_LABELS.includes(label)) {
      await keep(
        bridge.listen(TOAST_EVENT, (e) => {
          void isWindowVisible(relay).then((visible) => {
            if (visible) handleToastPayload(relay, e.payload)
          })
        }),
      )
    } else {
      await keep(
        bridge.listen(TOAST_READY_EVENT, () => {
          relay.overlayReady = true
        }),
      )
      if (!removed) bridge.emit(TOAST_PING_EVENT).catch(ignore)
    }
  }
  void install()

  return () => {
    removed = true
    for (const release of releases.splice(0)) release()
  }
}
