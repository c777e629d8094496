// Image warm-up: the chest drop animation's pictures before a chest opens, and
// the interface pictures in small batches once the page is idle. A picture
// that fails or hangs only costs its time limit; nothing here ever rejects.

import baseBlue from './assets/chestDrop/base-blue.svg'
import baseGold from './assets/chestDrop/base-gold.svg'
import baseGreen from './assets/chestDrop/base-green.svg'
import basePurple from './assets/chestDrop/base-purple.svg'
import blueStar from './assets/chestDrop/star-blue.svg'
import goldRay from './assets/chestDrop/ray-gold.svg'
import goldStar from './assets/chestDrop/star-gold.svg'
import greenStar from './assets/chestDrop/star-green.svg'
import purpleRay from './assets/chestDrop/ray-purple.svg'
import purpleStar from './assets/chestDrop/star-purple.svg'
import ribbonsBlue from './assets/chestDrop/ribbons-blue.svg'
import ribbonsGold from './assets/chestDrop/ribbons-gold.svg'
import ribbonsPurple from './assets/chestDrop/ribbons-purple.svg'
import { UI_IMAGES } from './uiImages'

export const CHEST_DROP_ASSETS = {
  baseGreen,
  baseBlue,
  basePurple,
  baseGold,
  greenStar,
  blueStar,
  purpleStar,
  goldStar,
  ribbonsBlue,
  ribbonsPurple,
  ribbonsGold,
  purpleRay,
  goldRay,
} as const

export const CHEST_DROP_PLAY_MS = 2500
export const CHEST_DROP_FADE_MS = 500
export const CHEST_DROP_PRELOAD_MS = 2000

export const UI_IMAGE_PRELOAD_CONCURRENCY = 8
export const UI_IMAGE_PRELOAD_TIMEOUT_MS = 4000
const UI_IMAGE_IDLE_DEADLINE_MS = 2500
const UI_IMAGE_FALLBACK_DELAY_MS = 400

const RARITY_LEVELS: ReadonlyMap<string, number> = new Map([
  ['common', 1],
  ['uncommon', 2],
  ['rare', 3],
  ['epic', 4],
])

/** Effect level of a reward rarity: 1 (common) to 4 (epic); anything else, texts or not, is 1. */
export function chestDropLevel(rarity: unknown): number {
  if (typeof rarity !== 'string') return 1
  return RARITY_LEVELS.get(rarity.trim().toLowerCase()) ?? 1
}

/** The animation's pictures for an effect level, in drawing order. */
export function chestDropImagesForLevel(level: number): string[] {
  const a = CHEST_DROP_ASSETS
  switch (level) {
    case 1:
      return [a.baseGreen, a.greenStar]
    case 2:
      return [a.baseBlue, a.blueStar, a.ribbonsBlue]
    case 3:
      return [a.basePurple, a.purpleStar, a.ribbonsPurple, a.purpleRay]
    default:
      return [a.baseGold, a.goldRay, a.goldStar, a.ribbonsGold]
  }
}

export type ImageFactory = () => HTMLImageElement

const newImage: ImageFactory = () => new Image()

/** Resolves when the picture has loaded, failed or outlasted `timeoutMs`. */
export function preloadImage(src: string, timeoutMs: number, createImage: ImageFactory = newImage): Promise<void> {
  if (!src) return Promise.resolve()
  return new Promise<void>((resolve) => {
    let image: HTMLImageElement
    try {
      image = createImage()
    } catch {
      resolve()
      return
    }
    let done = false
    const finish = () => {
      if (done) return
      done = true
      clearTimeout(timer)
      image.onload = null
      image.onerror = null
      resolve()
    }
    const timer = setTimeout(finish, timeoutMs)
    image.onload = finish
    image.onerror = finish
    image.src = src
    // A cached picture may be complete before any event fires.
    if (image.complete && image.naturalWidth > 0) finish()
  })
}

export interface ChestDropPreloadOptions {
  rarity?: string
  prizeSrc?: string
  includeFx?: boolean
  timeoutMs?: number
}

/**
 * Resolves when the chest animation's pictures (and the prize) have loaded,
 * failed or timed out. The options come from reward replies: whatever they
 * hold, this neither throws nor rejects.
 */
export function preloadChestDropMotionAssets(
  options: ChestDropPreloadOptions | null | undefined,
  createImage: ImageFactory = newImage,
): Promise<void> {
  const { rarity, prizeSrc, includeFx, timeoutMs } = (options ?? {}) as Record<keyof ChestDropPreloadOptions, unknown>
  const timeout = typeof timeoutMs === 'number' && Number.isFinite(timeoutMs) && timeoutMs >= 0 ? timeoutMs : CHEST_DROP_PRELOAD_MS
  const list = includeFx === true ? chestDropImagesForLevel(chestDropLevel(rarity)) : []
  if (typeof prizeSrc === 'string' && prizeSrc.trim()) list.push(prizeSrc)
  if (list.length === 0) return Promise.resolve()
  return Promise.all(list.map((src) => preloadImage(src, timeout, createImage))).then(() => undefined)
}

/** Loads the distinct non-empty addresses of `images`, one batch after the other. */
export async function preloadUiImages(images: Readonly<Record<string, string>>, createImage: ImageFactory = newImage): Promise<void> {
  const addresses = [...new Set(Object.values(images).filter((src) => typeof src === 'string' && src !== ''))]
  for (let i = 0; i < addresses.length; i += UI_IMAGE_PRELOAD_CONCURRENCY) {
    const batch = addresses.slice(i, i + UI_IMAGE_PRELOAD_CONCURRENCY)
    await Promise.all(batch.map((src) => preloadImage(src, UI_IMAGE_PRELOAD_TIMEOUT_MS, createImage)))
  }
}

/** Warms the interface pictures once the page is idle. */
export function schedulePreloadAppUiImages(
  images: Readonly<Record<string, string>> = UI_IMAGES,
  createImage: ImageFactory = newImage,
): void {
  const run = () => void preloadUiImages(images, createImage)
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run, { timeout: UI_IMAGE_IDLE_DEADLINE_MS })
  else setTimeout(run, UI_IMAGE_FALLBACK_DELAY_MS)
}
