// What the pointer wiring starts on the pet page, each inside the page's
// scope: the toast's geometry, the native pointer events (a press counted
// first, then routed), the window's own events with the pet dock's size, and,
// after the first render, the layout requests of the other windows.

import { watch, type Ref } from 'vue'
import { isMainWindowLayoutEvent, MAIN_WINDOW_LAYOUT_EVENT } from '../../models/desktop/mainWindowShell'
import type { PointerDiagnosticsRecorder } from '../diagnostics/pointerDiagnosticsRecorder'
import type { PetPageScope } from '../pageScope'
import type { DockMenuFlags, NativePointerPayload } from './pointerRouting'
import type { PetPointerWiring } from './usePetPointerWiring'

type Wiring = Pick<PetPointerWiring, 'placement' | 'regions' | 'routing' | 'syncHitRegions' | 'onWindowBoundsChanged' | 'relayoutMainWindow'>

/** A layout announcement {reason}: the corner chosen in the settings, or anything else. */
function relayoutFor(wiring: Pick<Wiring, 'relayoutMainWindow'>, detail: unknown): void {
  const reason = (detail as { reason?: unknown } | null)?.reason
  void wiring.relayoutMainWindow(typeof reason === 'string' && reason !== '' ? reason : undefined)
}

/** A toast beside the pet moved: the regions follow after the paint. */
export function listenToastGeometry(scope: PetPageScope, wiring: Pick<Wiring, 'regions'>): void {
  scope.onDom(window, 'pet-toast-geometry-changed', () => wiring.regions.scheduleSyncHitRegionAfterPaint())
}

export interface NativePointerDeps {
  /** Counts a "mouse-button" event; true for a counted press, which is routed then. */
  countMouseButton(event: NativePointerPayload): boolean
  dockMenu: DockMenuFlags
  locked(): boolean
  /** Internal-testing builds only. */
  recorder(): PointerDiagnosticsRecorder | null
  roomPetDragging(): boolean
}

/** "mouse-move" and "mouse-button" from the hook or the overlay, and the dock menu's debug stages. */
export function listenNativePointer(scope: PetPageScope, wiring: Pick<Wiring, 'placement' | 'routing'>, deps: NativePointerDeps): void {
  function record(kind: 'move' | 'button', event: NativePointerPayload): void {
    const recorder = deps.recorder()
    if (!recorder) return
    recorder.recordNativeRoutedMemberEvent(kind, event.memberId)
    const dragging = wiring.placement.draggingDock.value || deps.roomPetDragging()
    if (kind === 'move' && dragging) recorder.recordDragEventToNextFrame(performance.now())
  }
  scope.listen<NativePointerPayload>('mouse-move', (payload) => {
    const event = payload ?? {}
    record('move', event)
    void wiring.routing.onNativeMouseMove(event)
  })
  scope.listen<NativePointerPayload>('mouse-button', (payload) => {
    const event = payload ?? {}
    record('button', event)
    const leftPress = event.action === 'press' && event.button === 'left'
    if (leftPress && deps.dockMenu.open && !deps.locked()) deps.dockMenu.swallowedLeftPress = true
    if (deps.countMouseButton(event)) void wiring.routing.onNativePress(event)
    else if (event.action === 'release' && event.button === 'left') void wiring.routing.onNativeLeftRelease(event)
  })
  scope.listen('dock-context-menu-debug', (stage) => console.debug('[dock-menu]', stage))
}

export interface WindowEventDeps {
  petDock: Readonly<Ref<HTMLElement | null>>
  /** The page's game-mode input flags. */
  inputMode: Readonly<Ref<{ windowPassthrough: boolean; chestOnlyInput: boolean }>>
  /** After the placement followed a resize of the window. */
  afterResize(): void
}

/** The window's resize, move and layout announcements, the pet dock's size and the input mode. */
export function bindWindowEvents(scope: PetPageScope, wiring: Wiring, deps: WindowEventDeps): void {
  if (scope.ended) return
  scope.onDom(window, 'resize', () => {
    wiring.placement.onWindowResize()
    deps.afterResize()
  })
  scope.onDom(window, 'plim-main-window-bounds-changed', wiring.onWindowBoundsChanged)
  scope.onDom(window, MAIN_WINDOW_LAYOUT_EVENT, (event) => {
    if (isMainWindowLayoutEvent(event)) relayoutFor(wiring, (event as CustomEvent<unknown>).detail)
  })
  const dock = deps.petDock.value
  if (dock && typeof ResizeObserver !== 'undefined') {
    const observer = new ResizeObserver(() => wiring.syncHitRegions())
    observer.observe(dock)
    scope.own(() => observer.disconnect())
  }
  // The flags, not the record: a fresh record each time the chest's state flips would
  // re-apply an unchanged input mode through four native calls.
  scope.own(
    watch([() => deps.inputMode.value.windowPassthrough, () => deps.inputMode.value.chestOnlyInput], () => void wiring.routing.onInputModeChange()),
  )
}

/** After the first render: the regions of what is drawn now, then the other windows' layout requests. */
export function listenLayoutRequests(scope: PetPageScope, wiring: Pick<Wiring, 'syncHitRegions' | 'relayoutMainWindow'>): void {
  if (scope.ended) return
  wiring.syncHitRegions()
  scope.listen<unknown>(MAIN_WINDOW_LAYOUT_EVENT, (detail) => relayoutFor(wiring, detail))
}
