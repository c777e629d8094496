// The image sender: one GET per record through an image element that is never
// placed in the document. Completion is the first of load, error, abort and
// the time-out; the callback runs exactly once and the outcome is not read.

export interface ImageLike {
  crossOrigin: string | null
  src: string
  onload: ((this: unknown, ev: Event) => unknown) | null
  onerror: OnErrorEventHandler | ((this: unknown, ev: Event | string) => unknown)
  onabort: ((this: unknown, ev: Event) => unknown) | null
}

export interface ImageSendOptions {
  timeoutMs: number
  crossOrigin: boolean
  callback?: () => void
  createImage?: () => ImageLike
}

export function sendRequestWithImage(address: string, options: ImageSendOptions): void {
  const image: ImageLike = options.createImage ? options.createImage() : (new Image() as unknown as ImageLike)
  if (options.crossOrigin) image.crossOrigin = 'anonymous'
  let completed = false
  const complete = () => {
    if (completed) return
    completed = true
    clearTimeout(timer)
    image.onload = null
    image.onerror = null
    image.onabort = null
    try {
      options.callback?.()
    } catch (error) {
      console.error(error)
    }
  }
  const timer = setTimeout(complete, options.timeoutMs)
  image.onload = complete
  image.onerror = complete
  image.onabort = complete
  image.src = address
}
