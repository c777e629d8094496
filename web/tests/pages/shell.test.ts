import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Browser } from 'playwright-core'
import { launchChromium } from './browser'

let browser: Browser

beforeAll(async () => {
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
})

describe('application shell', () => {
  it('mounts the root and shows the hash route without a script error', async () => {
    const page = await browser.newPage()
    const errors: string[] = []
    page.on('pageerror', (e) => errors.push(e.message))
    await page.goto(`${inject('baseUrl')}#/panel`)
    const root = page.getByTestId('app-root')
    await root.waitFor()
    expect(await root.textContent()).toContain('/panel')
    expect(errors).toEqual([])
    await page.close()
  })
})
