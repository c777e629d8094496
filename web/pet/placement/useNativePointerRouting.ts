// The pet page's web content never takes the mouse: the native side reports
// the pointer ("mouse-move", "mouse-button", from the input hook or, over the
// pet, from the native input overlay with a room member's id). This turns
// those screen-pixel events into actions on the page's elements, asks for the
// cursor shape and for holding the mouse during gestures, and keeps the
// pointer-over-pet flag.

import { nextTick, ref, type Ref } from 'vue'
import { getBridge, type Bridge } from '../../shell/bridge'
import { menuCommands } from '../../shell/commands/app'
import { mainWindowCommands, pointerCommands } from '../../shell/commands/mainWindow'
import { reportAlert as defaultReportAlert } from '../../services/alertReport'
import { diagnosticErrorCode, logDiagnostic as defaultLogDiagnostic } from '../../services/diagnosticLog'

export const WINDOW_ORIGIN_MAX_AGE_MS = 500
export const SWALLOWED_PRESS_KEEP_MS = 400
export const SWALLOW_FAILURE_INTERVAL_MS = 60_000

export type NativeCursorKind = 'default' | 'pointer' | 'grab'

export const POINTER_TARGETS = "button, .reward-btn, .reward-anchor, .settings-btn, .emotion-dot, a, [role='button']"

/** The dock menu's flags of the pet page. */
export interface DockMenuFlags {
  open: boolean
  swallowedLeftPress: boolean
}

export interface NativePointerPayload {
  button?: unknown
  action?: unknown
  x?: unknown
  y?: unknown
  memberId?: unknown
}

interface WindowOrigin {
  scale: number
  innerX: number
  innerY: number
  at: number
}

type Flag = Readonly<Ref<boolean>> | (() => boolean)
const read = (flag: Flag) => (typeof flag === 'function' ? flag() : flag.value)

export interface NativePointerRoutingOptions {
  petDockRef: Readonly<Ref<HTMLElement | null>>
  petDockVisible: Flag
  /** The whole pet passes input through (the page's windowPassthrough). */
  windowPassthrough: Flag
  chestOnlyInput: Flag
  /** Dragging the pet is disabled (the desktop setting): the pet shows the default cursor. */
  dragDisabled?: () => boolean
  isForceUpdateLocked: () => boolean
  dockMenu?: DockMenuFlags
  /** Whether the emote fan is shown (its dots get the hover class). */
  emotionFanVisible?: () => boolean
  /** The own pet's pointer gesture (the dock placement). */
  dock: {
    draggingDock: Readonly<Ref<boolean>>
    beginDockPointerAt: (x: number, y: number) => void
    moveDockPointerAt: (x: number, y: number) => void
    finishDockPointerGesture: () => Promise<void> | void
    cancelDockPointerGesture: () => void
  }
  /** The own pet's hover fade (screen pixels). */
  onGlobalMouseMove?: (x: number, y: number) => void
  /** The room members' pets on the desktop; nothing while they are not drawn. */
  room?: {
    isDesktopPet: (memberId: number) => boolean
    beginRoomPetDrag: (memberId: number, element: Element, x: number, y: number) => void
    moveRoomPetDrag: (x: number, y: number) => void
    endRoomPetDrag: () => void
    isDraggingRoomPet: () => boolean
    updateRoomPetHover: (x: number, y: number, memberId: number | null) => void
  }
  /** Syncs the hit regions (the hit-region helper). */
  syncMainHitRegion?: () => Promise<void>
  bridge?: Bridge
  reportAlert?: (key: string) => void
  logDiagnostic?: typeof defaultLogDiagnostic
  now?: () => number
}

const finite = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null)

function memberIdOf(value: unknown): number | null {
  const id = finite(value)
  return id !== null && id > 0 ? id : null
}

export function useNativePointerRouting(options: NativePointerRoutingOptions) {
  const bridge = options.bridge ?? getBridge()
  const reportAlert = options.reportAlert ?? defaultReportAlert
  const logDiagnostic = options.logDiagnostic ?? defaultLogDiagnostic
  const now = options.now ?? (() => performance.now())
  const dockMenu: DockMenuFlags = options.dockMenu ?? { open: false, swallowedLeftPress: false }
  const pointerOverPet = ref(false)
  let origin: WindowOrigin | null = null
  let refreshing: Promise<WindowOrigin | null> | null = null
  let cursorKind: NativeCursorKind = 'default'
  let hoveredDot: Element | null = null
  let pressedDot: Element | null = null
  let hoverGeneration = 0
  let lastPointer = { x: 0, y: 0 }
  let lastSwallowLine = -Infinity

  function refreshWindowOrigin(force = false): Promise<WindowOrigin | null> {
    if (!force && origin && now() - origin.at < WINDOW_ORIGIN_MAX_AGE_MS) return Promise.resolve(origin)
    if (refreshing) return refreshing
    refreshing = (async () => {
      try {
        const win = bridge.getCurrentWindow()
        const [scale, inner] = await Promise.all([win.scaleFactor(), win.innerPosition()])
        origin = { scale, innerX: inner.x, innerY: inner.y, at: now() }
      } catch {
        // The previous origin stays.
      } finally {
        refreshing = null
      }
      return origin
    })()
    return refreshing
  }

  /** Forgets the origin and reads it again (the window moved or changed monitor). */
  function invalidateWindowOrigin(): Promise<WindowOrigin | null> {
    origin = null
    return refreshWindowOrigin(true)
  }

  function screenToPage(x: number, y: number): { x: number; y: number } | null {
    if (!origin) return null
    return { x: (x - origin.innerX) / origin.scale, y: (y - origin.innerY) / origin.scale }
  }

  async function pagePoint(x: number, y: number): Promise<{ x: number; y: number } | null> {
    if (!origin || now() - origin.at >= WINDOW_ORIGIN_MAX_AGE_MS) await refreshWindowOrigin()
    return screenToPage(x, y)
  }

  async function setSwallowMouse(enabled: boolean): Promise<void> {
    try {
      await pointerCommands.setMainSwallowMouse({ enabled }, bridge)
    } catch (error) {
      console.warn('[main] set_main_swallow_mouse failed', error)
      reportAlert('desktop:passthrough_sync_failed')
      if (now() - lastSwallowLine >= SWALLOW_FAILURE_INTERVAL_MS) {
        lastSwallowLine = now()
        void logDiagnostic(
          'DESKTOP',
          'operation_failed',
          { operation: 'swallow_mouse', enabled, reason_code: diagnosticErrorCode(error) },
          'warn',
        )
      }
    }
  }

  const petShown = () => read(options.petDockVisible)

  function overOwnPet(p: { x: number; y: number }): boolean {
    const dock = options.petDockRef.value
    if (!dock || !petShown()) return false
    for (const element of dock.querySelectorAll('.plim-wrap, .pet-info-container')) {
      const box = element.getBoundingClientRect()
      if (box.width > 0 && box.height > 0 && p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom)
        return true
    }
    return false
  }

  function cursorKindAt(p: { x: number; y: number }): NativeCursorKind {
    if (read(options.windowPassthrough) || !petShown()) return 'default'
    const element = document.elementFromPoint(p.x, p.y)
    if (read(options.chestOnlyInput)) return element?.closest('.reward-btn') ? 'pointer' : 'default'
    if (!element) return 'default'
    if (element.closest(POINTER_TARGETS)) return 'pointer'
    if (overOwnPet(p)) return (options.dragDisabled?.() ?? false) ? 'default' : 'grab'
    if (element.closest('.emotion-menu, .emotion-menu-host')) return 'grab'
    return 'default'
  }

  function moveDotHover(p: { x: number; y: number }): void {
    const fanShown = options.emotionFanVisible?.() ?? true
    const dot = fanShown ? (document.elementFromPoint(p.x, p.y)?.closest('.emotion-dot') ?? null) : null
    if (dot === hoveredDot) return
    hoveredDot?.classList.remove('is-hover')
    dot?.classList.add('is-hover')
    hoveredDot = dot
  }

  async function sendCursorKind(kind: NativeCursorKind): Promise<void> {
    if (kind === cursorKind) return
    cursorKind = kind
    try {
      await pointerCommands.setNativeInputCursor({ kind }, bridge)
    } catch (error) {
      console.warn('[main] set_native_input_cursor failed', error)
    }
  }

  async function updateNativeCursor(x: number, y: number): Promise<void> {
    if (!origin) await refreshWindowOrigin()
    const p = screenToPage(x, y)
    if (p) moveDotHover(p)
    await sendCursorKind(p ? cursorKindAt(p) : 'default')
  }

  function setPointerOverPet(value: boolean): void {
    if (pointerOverPet.value !== value) pointerOverPet.value = value
  }

  async function updatePetHoverFlag(x: number, y: number): Promise<void> {
    if (dockMenu.open || !petShown()) return setPointerOverPet(false)
    if (!origin) {
      const generation = hoverGeneration
      await refreshWindowOrigin()
      if (generation !== hoverGeneration || dockMenu.open) return
    }
    const p = screenToPage(x, y)
    setPointerOverPet(p !== null && overOwnPet(p))
  }

  function synthetic(type: 'pointerdown' | 'pointerup', target: Element, p: { x: number; y: number }): void {
    target.dispatchEvent(
      new PointerEvent(type, {
        bubbles: true,
        cancelable: true,
        composed: true,
        pointerId: 1,
        pointerType: 'mouse',
        button: 0,
        buttons: type === 'pointerdown' ? 1 : 0,
        clientX: p.x,
        clientY: p.y,
      }),
    )
  }

  function click(element: Element): void {
    if (element instanceof HTMLElement) element.click()
    else element.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }))
  }

  function memberElement(id: number): Element | null {
    return document.querySelector(`[data-room-plim-id="${id}"]`)
  }

  function startMemberDrag(id: number, element: Element, p: { x: number; y: number }): void {
    if (options.room?.isDesktopPet(id)) options.room.beginRoomPetDrag(id, element, p.x, p.y)
  }

  async function routeNativePointer(button: string, action: string, x: number, y: number, memberId: number | null): Promise<void> {
    if (!petShown() || options.isForceUpdateLocked() || read(options.windowPassthrough)) return
    if (read(options.chestOnlyInput)) {
      if (button !== 'left' || action !== 'press') return
      const p = await pagePoint(x, y)
      const chest = p ? document.elementFromPoint(p.x, p.y)?.closest('.reward-btn') : null
      if (chest instanceof HTMLButtonElement && !chest.disabled) {
        void setSwallowMouse(true)
        chest.click()
      }
      return
    }
    if (button === 'left' && action === 'press') {
      if (dockMenu.open || dockMenu.swallowedLeftPress) return
      const p = await pagePoint(x, y)
      if (!p) return
      if (memberId !== null) {
        const element = memberElement(memberId)
        if (element && options.room?.isDesktopPet(memberId)) {
          void setSwallowMouse(true)
          startMemberDrag(memberId, element, p)
          return
        }
      }
      const element = document.elementFromPoint(p.x, p.y)
      if (!element) return
      const buttonElement = element.closest('button')
      if (buttonElement) {
        void setSwallowMouse(true)
        if (buttonElement.matches('.emotion-dot')) {
          pressedDot = buttonElement
          synthetic('pointerdown', buttonElement, p)
        } else {
          click(buttonElement)
        }
        return
      }
      const member = element.closest('[data-room-plim-id]')
      if (member) {
        const id = memberIdOf(Number(member.getAttribute('data-room-plim-id')))
        if (id !== null && options.room?.isDesktopPet(id)) {
          void setSwallowMouse(true)
          startMemberDrag(id, member, p)
        }
        return
      }
      if (element.closest('.pet-dock-content')) {
        void setSwallowMouse(true)
        options.dock.beginDockPointerAt(p.x, p.y)
      }
      return
    }
    const p = await pagePoint(x, y)
    if (!p) return
    if (button === 'left' && action === 'release' && pressedDot) {
      const dot = pressedDot
      pressedDot = null
      synthetic('pointerup', dot, p)
      click(dot)
      return
    }
    if (button === 'right' && action === 'press' && document.elementFromPoint(p.x, p.y)?.closest('.pet-dock')) {
      await openDockMenu(p.x, p.y)
    }
  }

  async function openDockMenu(x: number, y: number): Promise<void> {
    if (options.isForceUpdateLocked() || dockMenu.open) return
    dockMenu.open = true
    hoverGeneration += 1
    setPointerOverPet(false)
    void setSwallowMouse(false)
    try {
      await menuCommands.popupMainDockContextMenu({ x, y }, bridge)
    } catch (error) {
      console.warn('[dock-context-menu] popup failed', error)
    }
    dockMenu.open = false
    void setSwallowMouse(false)
    pressedDot = null
    options.dock.cancelDockPointerGesture()
    if (dockMenu.swallowedLeftPress) setTimeout(() => (dockMenu.swallowedLeftPress = false), SWALLOWED_PRESS_KEEP_MS)
  }

  async function releaseAndRestoreCursor(): Promise<void> {
    void setSwallowMouse(false)
    cursorKind = 'default'
    await updateNativeCursor(lastPointer.x, lastPointer.y)
  }

  /** The release path of every left "mouse-button" release, whatever the lock. */
  async function onNativeLeftRelease(payload: NativePointerPayload = {}): Promise<void> {
    if (dockMenu.swallowedLeftPress) {
      dockMenu.swallowedLeftPress = false
      options.dock.cancelDockPointerGesture()
      await releaseAndRestoreCursor()
      return
    }
    await routeNativePointer('left', 'release', lastPointer.x, lastPointer.y, memberIdOf(payload.memberId))
    options.room?.endRoomPetDrag()
    await options.dock.finishDockPointerGesture()
    await releaseAndRestoreCursor()
  }

  /** A press after it was counted. */
  function onNativePress(payload: NativePointerPayload): Promise<void> {
    return routeNativePointer(String(payload.button), 'press', lastPointer.x, lastPointer.y, memberIdOf(payload.memberId))
  }

  /** A "mouse-move" (screen pixels). */
  async function onNativeMouseMove(payload: NativePointerPayload): Promise<void> {
    const x = finite(payload.x)
    const y = finite(payload.y)
    if (x === null || y === null) return
    lastPointer = { x: Math.round(x), y: Math.round(y) }
    if (options.room?.isDraggingRoomPet()) {
      const p = await pagePoint(x, y)
      if (p) options.room.moveRoomPetDrag(p.x, p.y)
      return
    }
    options.onGlobalMouseMove?.(x, y)
    options.room?.updateRoomPetHover(x, y, memberIdOf(payload.memberId))
    await updatePetHoverFlag(x, y)
    await updateNativeCursor(x, y)
    if (options.dock.draggingDock.value) {
      const p = await pagePoint(x, y)
      if (p) options.dock.moveDockPointerAt(p.x, p.y)
    }
  }

  /** windowPassthrough or chestOnlyInput changed. */
  async function onInputModeChange(): Promise<void> {
    cursorKind = 'default'
    try {
      await pointerCommands.setOverlayCursor({ kind: 'default' }, bridge)
    } catch (error) {
      console.warn('[main] restore overlay cursor failed', error)
    }
    await updatePetHoverFlag(lastPointer.x, lastPointer.y)
    await nextTick()
    await options.syncMainHitRegion?.()
    try {
      await mainWindowCommands.syncMainWindowToCurrentMonitor(bridge)
    } catch (error) {
      console.warn('[passthrough] refresh failed', error)
    }
    await options.syncMainHitRegion?.()
    if (!read(options.windowPassthrough)) await updateNativeCursor(lastPointer.x, lastPointer.y)
  }

  /** The panel opened: hover tests of before are dropped. */
  function onPanelOpened(): Promise<void> {
    hoverGeneration += 1
    return updatePetHoverFlag(lastPointer.x, lastPointer.y)
  }

  return {
    pointerOverPet,
    dockMenu,
    refreshWindowOrigin,
    invalidateWindowOrigin,
    screenToPage,
    setSwallowMouse,
    updateNativeCursor,
    updatePetHoverFlag,
    routeNativePointer,
    openDockMenu,
    onNativePress,
    onNativeLeftRelease,
    onNativeMouseMove,
    onInputModeChange,
    onPanelOpened,
    lastPointer: () => lastPointer,
  }
}

export type NativePointerRouting = ReturnType<typeof useNativePointerRouting>
