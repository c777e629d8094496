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
 * How the compositor drew a larger picture, as steps of scaling: the picture
 * halved (from its smaller copies) while the half still covers the frame, then
 * one bilinear step to the frame's pixels. The same steps here keep the pet as
 * it looked, pixel for pixel at 100 %, and as sharp at every other size.
 */
export function spriteHalvings(natural: number, pixels: number): number {
  let halvings = 0
  while (natural / 2 ** (halvings + 1) >= pixels) halvings += 1
  return halvings
}

/**
 * The picture scaled once as the compositor scaled it (`spriteHalvings`); a
 * picture of another site draws without asking that site for access. It is
 * loaded, not decoded ahead (`decode()` keeps the whole large picture decoded
 * in the page, about 1.2 MiB a frame), and let go at once.
 */
export const loadScaledSprite: SpriteLoader = async (url, pixels) => {
  const image = new Image()
  try {
    await new Promise<void>((resolve, reject) => {
      image.onload = () => resolve()
      image.onerror = () => reject(new Error(`${url} did not load`))
      image.src = url
    })
    const halved = 2 ** spriteHalvings(Math.min(image.naturalWidth, image.naturalHeight), pixels)
    if (halved === 1) return await createImageBitmap(image, { resizeWidth: pixels, resizeHeight: pixels, resizeQuality: 'low' })
    const smaller = await createImageBitmap(image, {
      resizeWidth: Math.round(image.naturalWidth / halved),
      resizeHeight: Math.round(image.naturalHeight / halved),
      resizeQuality: 'medium',
    })
    try {
      return await createImageBitmap(smaller, { resizeWidth: pixels, resizeHeight: pixels, resizeQuality: 'low' })
    } finally {
      smaller.close()
    }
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
