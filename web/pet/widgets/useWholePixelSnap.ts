// Keeps an element on whole device pixels by shifting it less than a pixel.
// A canvas drawn at its device pixels is copied by the compositor only where
// it sits on the pixel grid; half a pixel off (the pet's scale about its
// anchor puts it there at 150 %) it is blended across two pixels and looks
// soft. The shift is measured once things rest: after the last change the
// caller names, and when a transition of the element's ancestors ends.
import { onScopeDispose, ref, watch, type Ref } from 'vue'

export const PIXEL_SNAP_SETTLE_MS = 120

export interface WholePixelSnapOptions {
  window?: Pick<Window, 'devicePixelRatio' | 'addEventListener' | 'removeEventListener'>
  settleMs?: number
}

/** The shift of the element's nearest whole device pixel from where it sits, in device pixels ([-0.5, 0.5)). */
export function pixelResidual(position: number, pixelRatio: number): number {
  const device = position * pixelRatio
  return device - Math.round(device)
}

/** Returns the CSS transform to give the element; it is measured again after each change `changes` names. */
export function useWholePixelSnap(
  target: Readonly<Ref<HTMLElement | null>>,
  changes: () => unknown,
  options: WholePixelSnapOptions = {},
): Readonly<Ref<string | undefined>> {
  const view = options.window ?? window
  const settleMs = options.settleMs ?? PIXEL_SNAP_SETTLE_MS
  // In the element's own CSS pixels, which its ancestors' transforms scale.
  const shift = { x: 0, y: 0 }
  const transform = ref<string | undefined>(undefined)

  function snap(): void {
    const element = target.value
    if (!element || !element.isConnected || element.offsetWidth === 0) return
    const box = element.getBoundingClientRect()
    const ratio = view.devicePixelRatio
    const localPerDevice = element.offsetWidth / (box.width * ratio)
    if (!Number.isFinite(localPerDevice) || localPerDevice <= 0) return
    shift.x -= pixelResidual(box.left, ratio) * localPerDevice
    shift.y -= pixelResidual(box.top, ratio) * localPerDevice
    // A shift of a pixel or more is no rounding but a stale one: start again from none.
    if (Math.abs(shift.x) >= localPerDevice) shift.x = 0
    if (Math.abs(shift.y) >= localPerDevice) shift.y = 0
    const x = Math.round(shift.x * 10000) / 10000
    const y = Math.round(shift.y * 10000) / 10000
    transform.value = x === 0 && y === 0 ? undefined : `translate(${x}px, ${y}px)`
  }

  let timer: ReturnType<typeof setTimeout> | null = null
  const later = () => {
    if (timer !== null) clearTimeout(timer)
    timer = setTimeout(() => {
      timer = null
      snap()
    }, settleMs)
  }
  const stop = watch([changes, target], later, { immediate: true, deep: true })
  view.addEventListener('transitionend', later, true)

  onScopeDispose(() => {
    stop()
    if (timer !== null) clearTimeout(timer)
    view.removeEventListener('transitionend', later, true)
  })
  return transform
}
