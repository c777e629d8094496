import { describe, expect, it } from 'vitest'
import { drawSprite, spriteHalvings, spritePixels, type SpriteLoader } from './spriteCanvas'

describe('spritePixels', () => {
  it.each([
    [200, 1, 1, 200],
    [200, 1.5, 1, 300],
    [200, 1.25, 2, 500],
    [200, 0.7, 1.25, 175],
    [200, 0.01, 1, 2],
    [200, 0, 1, 200],
    [200, Number.NaN, 2, 400],
    [200, 1, 0, 200],
  ])('%d css px at scale %d and ratio %d cover %d device pixels', (css, scale, ratio, pixels) => {
    expect(spritePixels(css, scale, ratio)).toBe(pixels)
  })
})

describe('spriteHalvings', () => {
  // As the compositor drew a 560 px picture: from 280 px for 200 (100 %), from 560 px for 300 (150 %).
  it.each([
    [560, 200, 1],
    [560, 280, 1],
    [560, 281, 0],
    [560, 300, 0],
    [560, 140, 2],
    [560, 100, 2],
    [560, 600, 0],
  ])('a %d px picture for %d px is halved %d times first', (natural, pixels, halvings) => {
    expect(spriteHalvings(natural, pixels)).toBe(halvings)
  })
})

type Shown = { width: number; height: number; shown: string[] }

/** A canvas that records the pictures it is handed, and the bitmaps closed unseen. */
function fakeCanvas(): { canvas: HTMLCanvasElement; state: Shown } {
  const state: Shown = { width: 300, height: 150, shown: [] }
  const canvas = {
    set width(value: number) {
      state.width = value
    },
    set height(value: number) {
      state.height = value
    },
    getContext: (kind: string) =>
      kind === 'bitmaprenderer' ? { transferFromImageBitmap: (bitmap: { name: string }) => state.shown.push(bitmap.name) } : null,
  }
  return { canvas: canvas as unknown as HTMLCanvasElement, state }
}

/** Loads that finish when the test says, each bitmap named by what was asked. */
function heldLoads() {
  const asked: Array<{ key: string; finish: (ok: boolean) => void }> = []
  const closed: string[] = []
  const load: SpriteLoader = (url, pixels) =>
    new Promise((resolve, reject) => {
      const name = `${url}@${pixels}`
      asked.push({ key: name, finish: (ok) => (ok ? resolve({ name, close: () => closed.push(name) } as unknown as ImageBitmap) : reject(new Error('404'))) })
    })
  return { load, asked, closed }
}

describe('drawSprite', () => {
  it('hands the canvas the picture at its pixels, and sizes the canvas to them', async () => {
    const { canvas, state } = fakeCanvas()
    const loads = heldLoads()
    const drawing = drawSprite(canvas, { url: 'a.png', pixels: 300 }, loads.load)
    loads.asked[0]!.finish(true)
    await drawing
    expect(state).toEqual({ width: 300, height: 300, shown: ['a.png@300'] })
  })

  it('drops a draw overtaken by a later one, even when it finishes last, and closes its picture', async () => {
    const { canvas, state } = fakeCanvas()
    const loads = heldLoads()
    const first = drawSprite(canvas, { url: 'a.png', pixels: 200 }, loads.load)
    const second = drawSprite(canvas, { url: 'b.png', pixels: 200 }, loads.load)
    loads.asked[1]!.finish(true)
    await second
    loads.asked[0]!.finish(true)
    await first
    expect(state.shown).toEqual(['b.png@200'])
    expect(loads.closed).toEqual(['a.png@200'])
  })

  it('asks once for what it already shows or waits for, and not again for a picture that failed', async () => {
    const { canvas, state } = fakeCanvas()
    const loads = heldLoads()
    const drawing = drawSprite(canvas, { url: 'a.png', pixels: 200 }, loads.load)
    void drawSprite(canvas, { url: 'a.png', pixels: 200 }, loads.load)
    loads.asked[0]!.finish(true)
    await drawing
    await drawSprite(canvas, { url: 'a.png', pixels: 200 }, loads.load)
    expect(loads.asked.map((a) => a.key)).toEqual(['a.png@200'])

    const failing = drawSprite(canvas, { url: 'gone.png', pixels: 200 }, loads.load)
    loads.asked[1]!.finish(false)
    await failing
    await drawSprite(canvas, { url: 'gone.png', pixels: 200 }, loads.load)
    expect(loads.asked.map((a) => a.key)).toEqual(['a.png@200', 'gone.png@200'])
    expect(state.shown).toEqual(['a.png@200'])
  })

  it('draws nothing for an empty address', async () => {
    const { canvas, state } = fakeCanvas()
    const loads = heldLoads()
    await drawSprite(canvas, { url: '', pixels: 200 }, loads.load)
    expect(loads.asked).toEqual([])
    expect(state.shown).toEqual([])
  })
})
