// The squash of a tap: the figure pressed flat about its feet. A scaled figure
// is resampled by the compositor, layer by layer, in every frame of every key;
// so each layer the squash shows is drawn squashed once, into a copy beside it,
// and a tap only makes the copies opaque instead of the layers at rest.

/** The figure's side in CSS pixels. */
export const FIGURE_SIZE = 200
export const SQUASH = { x: 1.04, y: 0.96 }
/** The point the figure is squashed about, in its CSS pixels: the middle of its feet. */
export const SQUASH_ORIGIN = { x: 0.5 * FIGURE_SIZE, y: 0.92 * FIGURE_SIZE }

export interface Offset {
  x: number
  y: number
}

/** A copy's box in the figure's device pixels (whole ones, so that the copy is copied, not resampled). */
export interface DeviceBox {
  left: number
  top: number
  width: number
  height: number
}

const deviceScale = (pixels: number) => pixels / FIGURE_SIZE
const squashed = (at: number, origin: number, scale: number) => origin + scale * (at - origin)

/** Where a layer of `pixels` device pixels, moved by `offset` CSS pixels, lies once squashed. */
export function squashedBox(pixels: number, offset: Offset): DeviceBox {
  const k = deviceScale(pixels)
  const [left, right] = [offset.x * k, offset.x * k + pixels].map((x) => squashed(x, SQUASH_ORIGIN.x * k, SQUASH.x))
  const [top, bottom] = [offset.y * k, offset.y * k + pixels].map((y) => squashed(y, SQUASH_ORIGIN.y * k, SQUASH.y))
  const box = { left: Math.floor(left!), top: Math.floor(top!) }
  return { ...box, width: Math.ceil(right!) - box.left, height: Math.ceil(bottom!) - box.top }
}

/** The box's CSS placement in the figure (device pixels over the figure's device scale). */
export function squashedBoxStyle(pixels: number, offset: Offset): Record<string, string> {
  const box = squashedBox(pixels, offset)
  const css = (device: number) => `${device / deviceScale(pixels)}px`
  return { left: css(box.left), top: css(box.top), width: css(box.width), height: css(box.height) }
}

/**
 * The layer's picture squashed into its box, with the bilinear filter the
 * compositor scaled it with; the picture is let go.
 */
export function squashPicture(picture: ImageBitmap, pixels: number, offset: Offset): ImageBitmap {
  try {
    const k = deviceScale(pixels)
    const box = squashedBox(pixels, offset)
    const canvas = new OffscreenCanvas(box.width, box.height)
    const context = canvas.getContext('2d')
    if (!context) throw new Error('no 2d context to squash the pet in')
    context.imageSmoothingEnabled = true
    context.imageSmoothingQuality = 'low'
    const at = (origin: number, scale: number, moved: number, corner: number) => origin * k * (1 - scale) + scale * moved * k - corner
    context.setTransform(SQUASH.x, 0, 0, SQUASH.y, at(SQUASH_ORIGIN.x, SQUASH.x, offset.x, box.left), at(SQUASH_ORIGIN.y, SQUASH.y, offset.y, box.top))
    context.drawImage(picture, 0, 0, pixels, pixels)
    return canvas.transferToImageBitmap()
  } finally {
    picture.close()
  }
}
