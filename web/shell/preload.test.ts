import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  CHEST_DROP_ASSETS,
  UI_IMAGE_PRELOAD_TIMEOUT_MS,
  chestDropLevel,
  preloadChestDropMotionAssets,
  preloadImage,
  preloadUiImages,
  schedulePreloadAppUiImages,
} from './preload'

type Behaviour = 'load' | 'error' | 'hang' | 'cached'

/** Images that load, fail, hang or are already cached, as each address says; the log keeps start order. */
function fakeImages(behaviourOf: (src: string) => Behaviour = () => 'load', loadMs = 10) {
  const started: string[] = []
  const factory = () => {
    const image = {
      onload: null as null | (() => void),
      onerror: null as null | (() => void),
      complete: false,
      naturalWidth: 0,
      set src(value: string) {
        started.push(value)
        const behaviour = behaviourOf(value)
        if (behaviour === 'cached') {
          image.complete = true
          image.naturalWidth = 32
        } else if (behaviour !== 'hang') {
          setTimeout(() => (behaviour === 'load' ? image.onload : image.onerror)?.(), loadMs)
        }
      },
    }
    return image as unknown as HTMLImageElement
  }
  return { factory, started }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
})

describe('chest drop', () => {
  it.each([
    ['common', 1],
    ['Uncommon', 2],
    [' rare ', 3],
    ['EPIC', 4],
    ['legendary', 1],
    ['', 1],
  ])('rarity %j has level %i', (rarity, level) => {
    expect(chestDropLevel(rarity)).toBe(level)
  })

  it.each<[string, unknown]>([
    ['no rarity', undefined],
    ['null', null],
    ['a number', 4],
    ['a record', { name: 'epic' }],
    ['a list', ['epic']],
    ['"constructor"', 'constructor'],
    ['"__proto__"', '__proto__'],
    ['"toString"', 'toString'],
  ])('takes %s as rarity for level 1, and the preload neither throws nor rejects', async (_case, rarity) => {
    expect(chestDropLevel(rarity)).toBe(1)
    const { factory, started } = fakeImages()
    const done = preloadChestDropMotionAssets({ rarity, prizeSrc: 42, includeFx: true } as never, factory)
    await vi.advanceTimersByTimeAsync(10)
    await expect(done).resolves.toBeUndefined()
    expect(started).toEqual([CHEST_DROP_ASSETS.baseGreen, CHEST_DROP_ASSETS.greenStar])
  })

  it.each([null, undefined, 'epic'])('resolves at once for the options %j', async (options) => {
    const { factory, started } = fakeImages()
    await expect(preloadChestDropMotionAssets(options as never, factory)).resolves.toBeUndefined()
    expect(started).toEqual([])
  })

  it('loads the four gold pictures and the prize for an Epic reward', async () => {
    const { factory, started } = fakeImages()
    const done = preloadChestDropMotionAssets({ rarity: 'Epic', prizeSrc: 'https://cdn.example.test/prize.png', includeFx: true }, factory)
    await vi.advanceTimersByTimeAsync(10)
    await done
    const a = CHEST_DROP_ASSETS
    expect(started).toEqual([a.baseGold, a.goldRay, a.goldStar, a.ribbonsGold, 'https://cdn.example.test/prize.png'])
  })

  it('loads the two level-1 pictures for an unknown rarity and nothing for an empty request', async () => {
    const { factory, started } = fakeImages()
    const done = preloadChestDropMotionAssets({ rarity: 'mythic', prizeSrc: '   ', includeFx: true }, factory)
    await vi.advanceTimersByTimeAsync(10)
    await done
    expect(started).toEqual([CHEST_DROP_ASSETS.baseGreen, CHEST_DROP_ASSETS.greenStar])

    started.length = 0
    await preloadChestDropMotionAssets({ rarity: 'epic', includeFx: false }, factory)
    expect(started).toEqual([])
  })

  it('ends at its time limit when a picture hangs', async () => {
    const { factory } = fakeImages(() => 'hang')
    let finished = false
    void preloadChestDropMotionAssets({ rarity: 'rare', includeFx: true }, factory).then(() => (finished = true))
    await vi.advanceTimersByTimeAsync(1999)
    expect(finished).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(finished).toBe(true)
  })
})

describe('preloadImage', () => {
  it.each<[Behaviour, number]>([
    ['load', 10],
    ['error', 10],
    ['cached', 0],
  ])('an image that does %s settles after %i ms', async (behaviour, ms) => {
    const { factory } = fakeImages(() => behaviour)
    let settled = false
    void preloadImage('x.png', 5000, factory).then(() => (settled = true))
    await vi.advanceTimersByTimeAsync(ms)
    expect(settled).toBe(true)
  })

  it('resolves at once for an empty address', async () => {
    const { factory, started } = fakeImages()
    await preloadImage('', 100, factory)
    expect(started).toEqual([])
  })
})

describe('interface pictures', () => {
  it('loads distinct addresses in batches of 8, a hanging one delaying its batch by its time limit', async () => {
    const images: Record<string, string> = { dup: 'p0.png', empty: '' }
    for (let i = 0; i < 10; i++) images[`k${i}`] = `p${i}.png`
    const { factory, started } = fakeImages((src) => (src === 'p3.png' ? 'hang' : 'load'))
    const done = preloadUiImages(images, factory)
    await vi.advanceTimersByTimeAsync(0)
    expect(started).toEqual(['p0.png', 'p1.png', 'p2.png', 'p3.png', 'p4.png', 'p5.png', 'p6.png', 'p7.png'])
    await vi.advanceTimersByTimeAsync(UI_IMAGE_PRELOAD_TIMEOUT_MS - 1)
    expect(started).toHaveLength(8)
    await vi.advanceTimersByTimeAsync(1)
    expect(started.slice(8)).toEqual(['p8.png', 'p9.png'])
    await vi.advanceTimersByTimeAsync(10)
    await done
  })

  it('starts from the idle callback with a 2500 ms deadline', () => {
    const idle = vi.fn()
    vi.stubGlobal('requestIdleCallback', idle)
    schedulePreloadAppUiImages({ a: 'a.png' })
    expect(idle).toHaveBeenCalledWith(expect.any(Function), { timeout: 2500 })
  })

  it('starts after 400 ms where the page has no idle callback', async () => {
    vi.stubGlobal('requestIdleCallback', undefined)
    const { factory, started } = fakeImages()
    schedulePreloadAppUiImages({ a: 'a.png' }, factory)
    await vi.advanceTimersByTimeAsync(399)
    expect(started).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(started).toEqual(['a.png'])
  })
})
