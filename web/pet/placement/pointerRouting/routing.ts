// The native pointer routing's one state record: the window's origin on the
// screen, the cursor shape asked for last, the emote dots hovered and
// pressed, the last pointer position and the pointer-over-pet flag. Each
// step is a plain function over this record.

import { ref, type Ref } from 'vue'
import { getBridge, type Bridge } from '../../../shell/bridge'
import { reportAlert as defaultReportAlert } from '../../../services/alertReport'
import { logDiagnostic as defaultLogDiagnostic } from '../../../services/diagnosticLog'
import { readFlag, type Flag } from '../flag'

export type NativeCursorKind = 'default' | 'pointer' | 'grab'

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

/** Where the page starts on the screen, in physical pixels, and when that was read. */
export interface WindowOrigin {
  scale: number
  innerX: number
  innerY: number
  at: number
}

export interface PagePoint {
  x: number
  y: number
}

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

export interface PointerRouting {
  readonly options: NativePointerRoutingOptions
  readonly bridge: Bridge
  readonly reportAlert: (key: string) => void
  readonly logDiagnostic: typeof defaultLogDiagnostic
  readonly now: () => number
  readonly dockMenu: DockMenuFlags
  readonly pointerOverPet: Ref<boolean>

  origin: WindowOrigin | null
  /** The origin read in flight; every caller meanwhile shares it. */
  refreshing: Promise<WindowOrigin | null> | null
  cursorKind: NativeCursorKind
  hoveredDot: Element | null
  /** The emote dot a press went down on; its release clicks it. */
  pressedDot: Element | null
  /** Moves on when the dock menu or the panel opens: a hover test begun before is dropped. */
  hoverGeneration: number
  /** In screen pixels, rounded. */
  lastPointer: { x: number; y: number }
  lastSwallowLine: number
}

export function createPointerRouting(options: NativePointerRoutingOptions): PointerRouting {
  return {
    options,
    bridge: options.bridge ?? getBridge(),
    reportAlert: options.reportAlert ?? defaultReportAlert,
    logDiagnostic: options.logDiagnostic ?? defaultLogDiagnostic,
    now: options.now ?? (() => performance.now()),
    dockMenu: options.dockMenu ?? { open: false, swallowedLeftPress: false },
    pointerOverPet: ref(false),
    origin: null,
    refreshing: null,
    cursorKind: 'default',
    hoveredDot: null,
    pressedDot: null,
    hoverGeneration: 0,
    lastPointer: { x: 0, y: 0 },
    lastSwallowLine: -Infinity,
  }
}

export const petShown = (routing: PointerRouting): boolean => readFlag(routing.options.petDockVisible)

export const finite = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null)

/** A room member's id from a report or an attribute: a positive finite number, else null. */
export function memberIdOf(value: unknown): number | null {
  const id = finite(value)
  return id !== null && id > 0 ? id : null
}
