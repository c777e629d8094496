// What the toast view computes: the split of a message into its text and a
// trailing bracketed code (API error texts end with one), and the place of a
// toast anchored above an element, kept 8 px inside the window.

export const ANCHORED_TOAST_MARGIN = 8
export const ANCHORED_TOAST_GAP = 12
export const PET_TOAST_GEOMETRY_EVENT = 'pet-toast-geometry-changed'

const TRAILING_CODE = /\[[^\]]+\]$/

export interface ToastMessageParts {
  text: string
  code: string
}

export function splitToastMessage(message: string): ToastMessageParts {
  const match = TRAILING_CODE.exec(message)
  if (!match) return { text: message, code: '' }
  return { text: message.slice(0, match.index), code: match[0] }
}

export interface AnchorRect {
  left: number
  top: number
  width: number
}

export interface AnchoredToastBox {
  left: number
  top: number
  maxWidth: number
  maxHeight: number
}

/** The largest box a toast may take in the window: its size less the margins, at least 1 px. */
export function anchoredToastLimits(viewportWidth: number, viewportHeight: number): { maxWidth: number; maxHeight: number } {
  return {
    maxWidth: Math.max(1, viewportWidth - 2 * ANCHORED_TOAST_MARGIN),
    maxHeight: Math.max(1, viewportHeight - 2 * ANCHORED_TOAST_MARGIN),
  }
}

/** Above the anchor's centre, 12 px over its top, clamped 8 px inside the window. */
export function placeAnchoredToast(
  anchor: AnchorRect,
  toast: { width: number; height: number },
  viewportWidth: number,
  viewportHeight: number,
): AnchoredToastBox {
  const margin = ANCHORED_TOAST_MARGIN
  const centreX = anchor.left + anchor.width / 2
  return {
    left: Math.max(margin, Math.min(centreX - toast.width / 2, viewportWidth - toast.width - margin)),
    top: Math.max(margin, Math.min(anchor.top - toast.height - ANCHORED_TOAST_GAP, viewportHeight - toast.height - margin)),
    ...anchoredToastLimits(viewportWidth, viewportHeight),
  }
}
