// The pet's frames are drawn at the size they take on the screen. Each frame
// is a layer of its own, and a picture larger than its layer (the sprites are
// 560 px for a 200 px figure) is resampled by the display compositor in every
// frame the window draws, a blink included; a picture of the layer's own
// pixels is only copied.
import type { Directive } from 'vue'

export interface SpriteSource {
  url: string
  /** Width and height on the screen, in device pixels. */
  pixels: number
}

/** The figure's side in device pixels: its CSS size at the pet's scale and the screen's pixel ratio. */
export function spritePixels(cssSize: number, petScale: number, pixelRatio: number): number {
  const scale = Number.isFinite(petScale) && petScale > 0 ? petScale : 1
  const ratio = Number.isFinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1
  return Math.max(1, Math.round(cssSize * scale * ratio))
}

export type SpriteLoader = (url: string, pixels: number) => Promise<ImageBitmap>

/**
 * The picture scaled once, filtered as the compositor filtered the larger
 * picture (so the pet looks as it did, pixel for pixel); a picture of another
 * site draws without asking it for access. It is loaded, not decoded ahead
 * (`decode()` keeps the whole large picture decoded in the page, about 1.2 MiB
 * a frame), and let go at once.
 */
export const loadScaledSprite: SpriteLoader = async (url, pixels) => {
  const image = new Image()
  try {
    await new Promise<void>((resolve, reject) => {
      image.onload = () => resolve()
      image.onerror = () => reject(new Error(`${url} did not load`))
      image.src = url
    })
    return await createImageBitmap(image, { resizeWidth: pixels, resizeHeight: pixels, resizeQuality: 'medium' })
  } finally {
    image.src = ''
  }
}

const wanted = new WeakMap<HTMLCanvasElement, string>()
const keyOf = (source: SpriteSource) => `${source.pixels} ${source.url}`

/**
 * Draws the picture into the canvas at its pixels. The canvas keeps what it
 * shows until the new picture is ready, and a draw overtaken by a later one is
 * dropped. A picture that does not load leaves the canvas as it was.
 */
export async function drawSprite(canvas: HTMLCanvasElement, source: SpriteSource, load: SpriteLoader = loadScaledSprite): Promise<void> {
  const key = keyOf(source)
  if (wanted.get(canvas) === key) return
  wanted.set(canvas, key)
  if (!source.url) return
  let bitmap: ImageBitmap
  try {
    bitmap = await load(source.url, source.pixels)
  } catch {
    return // as a picture that fails to load, not asked for again until it changes
  }
  if (wanted.get(canvas) !== key) {
    bitmap.close()
    return
  }
  canvas.width = source.pixels
  canvas.height = source.pixels
  const context = canvas.getContext('bitmaprenderer')
  if (context) context.transferFromImageBitmap(bitmap)
  else bitmap.close()
}

/** `v-sprite="{ url, pixels }"` on a canvas: drawn at mount and whenever either changes. */
export const vSprite: Directive<HTMLCanvasElement, SpriteSource> = {
  mounted: (canvas, { value }) => void drawSprite(canvas, value),
  updated: (canvas, { value }) => void drawSprite(canvas, value),
}
