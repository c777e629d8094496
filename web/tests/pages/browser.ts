import { afterAll, afterEach, beforeAll, inject } from 'vitest'
import { chromium, type Browser, type BrowserContext, type BrowserContextOptions } from 'playwright-core'
import { standinControl } from './standin'

// Debian's Chromium; the background-networking flags keep it off the closed network.
export const CHROMIUM_PATH = process.env.NOLU_CHROMIUM ?? '/usr/bin/chromium'

export function launchChromium(extraArgs: string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      ...extraArgs,
    ],
  })
}

/**
 * One Chromium for a test file. Contexts opened through `newContext` close
 * after each test, and the shared stand-in is reset then, so no test sees
 * another's pages or accounts.
 */
export function useBrowserPerFile(extraArgs: string[] = []): { newContext(options?: BrowserContextOptions): Promise<BrowserContext> } {
  let browser: Browser | undefined
  const contexts: BrowserContext[] = []
  beforeAll(async () => {
    browser = await launchChromium(extraArgs)
  })
  afterAll(async () => {
    await browser?.close()
  })
  afterEach(async () => {
    for (const context of contexts.splice(0)) await context.close()
    await standinControl(inject('standinOrigin'), 'reset', {})
  })
  return {
    async newContext(options?: BrowserContextOptions) {
      if (!browser) throw new Error('the browser is not started yet')
      const context = await browser.newContext(options)
      contexts.push(context)
      return context
    },
  }
}
