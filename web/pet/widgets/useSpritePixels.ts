// How many device pixels the pet's figure covers, for its frames to be drawn
// at that size. It follows the pet's scale once the scale rests (a slider
// moved across the range asks for one drawing, not one a step; meanwhile the
// compositor scales the frames it has) and the screen's pixel ratio, which
// changes when the window moves to a screen of another density.
import { onScopeDispose, ref, watch, type Ref } from 'vue'
import { spritePixels } from './spriteCanvas'

export const SPRITE_RESIZE_SETTLE_MS = 150

export interface SpritePixelsOptions {
  window?: Pick<Window, 'devicePixelRatio' | 'matchMedia'>
  settleMs?: number
}

/** `petScale` in percent; `cssSize` the figure's side in CSS pixels. */
export function useSpritePixels(cssSize: number, petScale: () => number, options: SpritePixelsOptions = {}): Readonly<Ref<number>> {
  const view = options.window ?? window
  const settleMs = options.settleMs ?? SPRITE_RESIZE_SETTLE_MS
  const ratio = ref(view.devicePixelRatio)
  const measure = () => spritePixels(cssSize, petScale() / 100, ratio.value)
  const pixels = ref(measure())

  let settle: ReturnType<typeof setTimeout> | null = null
  const stopScale = watch(petScale, () => {
    if (settle !== null) clearTimeout(settle)
    settle = setTimeout(() => {
      settle = null
      pixels.value = measure()
    }, settleMs)
  })

  // A media query for the ratio now fires once it changes; it is then asked again for the new one.
  let query: MediaQueryList | null = null
  const onRatioChange = () => {
    ratio.value = view.devicePixelRatio
    pixels.value = measure()
    watchRatio()
  }
  function watchRatio(): void {
    query?.removeEventListener('change', onRatioChange)
    query = view.matchMedia?.(`(resolution: ${view.devicePixelRatio}dppx)`) ?? null
    query?.addEventListener('change', onRatioChange)
  }
  watchRatio()

  onScopeDispose(() => {
    stopScale()
    if (settle !== null) clearTimeout(settle)
    query?.removeEventListener('change', onRatioChange)
  })
  return pixels
}
