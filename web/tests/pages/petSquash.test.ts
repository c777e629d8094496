import { afterEach, describe, expect, inject, it } from 'vitest'
import type { CDPSession, Page } from 'playwright-core'
import { useBrowserPerFile } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { answerPetAndPanel } from './petPanelBus'
import { standinCall, standinControl, standinLogInBob } from './standin'

// The pet's squash at a press, in Chromium with the fake bridge: the figure
// pressed must look as it did when the whole figure was scaled about its feet
// at every press, without any element of it scaled (a scaled figure is
// resampled by the compositor, layer by layer, in every frame of a key).
const { newContext } = useBrowserPerFile()
const origin = () => inject('standinOrigin')
const errors: string[] = []

afterEach(() => {
  expect(errors.splice(0)).toEqual([])
})

/** Bob logged in, wearing a skin that moves the accessory by (2, 6) and an accessory; the token's cookie value. */
async function wearingAnAccessory(): Promise<string> {
  const token = await standinLogInBob(origin())
  await standinControl(origin(), 'bag', { cuid: 'cuid-bob', items: [{ asset_id: 1503001, quantity: 1 }, { asset_id: 2001, quantity: 1 }] })
  const worn = await standinCall(origin(), '/api/frontend/user/me/appearance', { character_asset_id: 1503001, accessory_asset_id: 2001, emote_asset_ids: [] }, token, 'PUT')
  expect(worn.json.code).toBe(0)
  return token
}

interface Pet {
  host: FakeIpcHost
  page: Page
  cdp: CDPSession
}

/** At pixel ratio 1: a capture of the whole page is in device pixels only there. */
async function openPet(scale: number, token?: string): Promise<Pet> {
  const context = await newContext({ viewport: { width: 800, height: 600 } })
  const baseUrl = inject('baseUrl')
  if (token) {
    const expire = String(Math.floor(Date.now() / 1000) + 3600)
    await context.addCookies([
      { name: 'fendral_infoToken', value: token, url: baseUrl },
      { name: 'fendral_lastLoginTime', value: expire, url: baseUrl },
    ])
  }
  const host = await createFakeIpcHost(context, baseUrl)
  await answerPetAndPanel(context, host.bus, ['main'])
  host.bus.handle('set_main_hit_region', () => null)
  host.bus.handle('get_app_shortcuts', () => ({}))
  await context.clock.install({ time: Date.UTC(2025, 5, 1, 8) })
  await context.addInitScript((petScale) => localStorage.setItem('nolumoxle-settings', JSON.stringify({ petScale })), scale)
  const page = await context.newPage()
  await host.install(page, 'main')
  page.on('pageerror', (error) => errors.push(error.message))
  await page.goto(new URL('#/', baseUrl).href)
  await page.locator('.plim-stack__face').waitFor()
  // The count's pill overlaps the figure's feet: its number changes at the release, and is read as text.
  await page.addStyleTag({ content: '.pet-info { visibility: hidden; }' })
  // The clock stands still between the test's steps: the paw returns on its own a moment after a press.
  await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000)
  return { host, page, cdp: await context.newCDPSession(page) }
}

async function settle(pet: Pet, ms: number): Promise<void> {
  await pet.page.clock.runFor(ms)
  await pet.host.bus.idle()
}

/**
 * The screen around the figure's box. The page's clock is held, so the screen is read through the
 * debugging protocol, which waits for no animation frame.
 */
async function figureShot(pet: Pet, box: { x: number; y: number; width: number; height: number }): Promise<Shot> {
  const { data } = await pet.cdp.send('Page.captureScreenshot', { format: 'png' })
  return { png: data, box }
}
interface Shot {
  png: string
  box: { x: number; y: number; width: number; height: number }
}

/**
 * How two shots differ (device pixels; a pixel by its channel that differs most): the largest
 * difference, how many pixels differ by more than 2 levels, and the mean difference.
 */
async function difference(a: Shot, b: Shot): Promise<{ largest: number; over: number; mean: number; pixels: number }> {
  const page = await (await newContext()).newPage()
  return page.evaluate(
    async ({ a, b, box }) => {
      const pixelsOf = async (png: string) => {
        const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0))
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }))
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height)
        const context = canvas.getContext('2d')!
        context.drawImage(bitmap, 0, 0)
        return context.getImageData(box.x, box.y, box.width, box.height).data
      }
      const [one, two] = [await pixelsOf(a), await pixelsOf(b)]
      let [largest, over, sum] = [0, 0, 0]
      for (let i = 0; i < one.length; i += 4) {
        let pixel = 0
        for (let c = 0; c < 4; c++) pixel = Math.max(pixel, Math.abs(one[i + c]! - two[i + c]!))
        largest = Math.max(largest, pixel)
        over += pixel > 2 ? 1 : 0
        sum += pixel
      }
      const pixels = one.length / 4
      return { largest, over, mean: sum / pixels, pixels }
    },
    { a: a.png, b: b.png, box: a.box },
  )
}

/** Elements of the figure whose computed transform scales them. */
const scaledElements = (pet: Pet) =>
  pet.page.locator('.plim-mainbox').evaluate((box) =>
    [box, ...box.querySelectorAll('*')]
      .map((element) => ({ element, matrix: new DOMMatrix(getComputedStyle(element).transform === 'none' ? undefined : getComputedStyle(element).transform) }))
      .filter(({ matrix }) => Math.abs(matrix.a - 1) > 1e-6 || Math.abs(matrix.d - 1) > 1e-6 || matrix.b !== 0 || matrix.c !== 0)
      .map(({ element, matrix }) => `${element.className} ${matrix.toString()}`),
  )

// How the squash was drawn before it was drawn ahead: the pose at rest's layers (the tap's body frame
// among them) shown, and the whole figure scaled about its feet on a layer of its own.
const OLD_SQUASH = `
  .plim-mainbox--tap { transform: scale(1.04, 0.96) !important; transform-origin: 50% 92% !important; will-change: transform !important; }
  .plim-mainbox--tap [data-pose="plain"]:not(.plim--idle-frame) { opacity: 1 !important; }
  .plim-mainbox--tap [data-pose="squashed"] { opacity: 0 !important; }
`

describe('the squash of a press', { timeout: 90_000 }, () => {
  // At the pet's own size the compositor's bilinear scaling of each layer and the copy's, drawn once
  // with the same filter about the same point, agree but for the rounding of blended edges and the
  // shadow, drawn at its squashed size instead of resampled (a few levels of its soft alpha). At
  // another scale the scaled figure was itself resampled twice over (two layerings of the same
  // transform differ by as much): there the copy is as sharp as the pose at rest, and only the mean
  // is held, well under what a copy one device pixel off gives (about 4 levels).
  it.each([
    [100, 'the guest', { largest: 12, overShare: 0.005, mean: 0.1 }],
    [150, 'the guest', { largest: 255, overShare: 1, mean: 2 }],
    [100, 'a skin with an accessory moved by (2, 6)', { largest: 12, overShare: 0.005, mean: 0.1 }],
  ])('at scale %d, %s, a press draws the pose squashed as the scaled figure looked, scaling nothing; the release draws it at rest', async (scale, who, bound) => {
    const accessory = who !== 'the guest'
    const pet = await openPet(scale, accessory ? await wearingAnAccessory() : undefined)
    const pixels = 2 * scale
    // Every frame drawn at its pixels (the account's own once it is in) and the figure put on whole pixels.
    const ready = async () => {
      await settle(pet, 200)
      const body = pet.page.locator('.plim-stack__base')
      const shown = accessory ? [await body.getAttribute('data-src'), await pet.page.locator('.plim-stack__layer').getAttribute('data-src')] : []
      return { width: await body.evaluate((canvas) => (canvas as HTMLCanvasElement).width), worn: shown.every((src) => /role_1503|accessory_1000/.test(src ?? '')) }
    }
    await expect.poll(ready, { timeout: 15_000 }).toEqual({ width: pixels, worn: true })
    const box = (await pet.page.locator('.plim-mainbox').boundingBox())!
    const around = { x: Math.floor(box.x) - 12, y: Math.floor(box.y) - 4, width: Math.ceil(box.width) + 24, height: Math.ceil(box.height) + 8 }
    // The pictures load on real time: the figure at rest is what stays the same across a while.
    let rest = await figureShot(pet, around)
    for (let still = 0; still < 2; ) {
      await new Promise((resolve) => setTimeout(resolve, 300))
      await settle(pet, 100)
      const again = await figureShot(pet, around)
      still = (await difference(rest, again)).largest === 0 ? still + 1 : 0
      rest = again
    }

    await pet.host.emitFromNative('key-press', 'KeyA', 'main')
    await settle(pet, 20)
    expect(await pet.page.locator('.plim-mainbox--tap').count()).toBe(1)
    expect(await scaledElements(pet)).toEqual([])
    const pressed = await figureShot(pet, around)
    const style = await pet.page.addStyleTag({ content: OLD_SQUASH })
    const scaled = await figureShot(pet, around)
    await style.evaluate((element) => (element as Element).remove())

    // The press shows a pose of its own, and it is the scaled one.
    expect((await difference(rest, pressed)).mean).toBeGreaterThan(5)
    const squash = await difference(scaled, pressed)
    expect(squash.largest, JSON.stringify(squash)).toBeLessThanOrEqual(bound.largest)
    expect(squash.over, JSON.stringify(squash)).toBeLessThanOrEqual(bound.overShare * squash.pixels)
    expect(squash.mean, JSON.stringify(squash)).toBeLessThanOrEqual(bound.mean)

    await pet.host.emitFromNative('key-release', 'KeyA', 'main')
    await settle(pet, 40)
    expect(await pet.page.locator('.plim-mainbox--tap').count()).toBe(0)
    expect((await difference(rest, await figureShot(pet, around))).largest).toBe(0)
    expect(await pet.page.locator('.pet-info__count').textContent()).toBe('1')
  })
})
