// The open-source notice a web build ships: its size (raw and brotli bytes,
// components, licence blocks) beside the bundle's own JavaScript, and its
// time to show (legal link clicked in the settings tab to the notice painted
// in its freshly opened window) beside the about link's in the same run, in
// Chromium with the fake bridge over the built files.
//   node tools/measure_oss_notice.mjs [dist]   (default: builds web/ into a temporary folder;
//   NOLU_OSS_ELF as for the build; ROUNDS sets the openings of each, default 7; needs /usr/bin/chromium)
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readdirSync, readFileSync, statSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { brotliCompressSync } from 'node:zlib'
import { createServer, preview } from '../web/node_modules/vite/dist/node/index.js'

const web = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'web')
const rounds = Number(process.env.ROUNDS ?? 7)
let dist = process.argv[2] ? path.resolve(process.argv[2]) : ''
if (!dist) {
  dist = mkdtempSync(path.join(tmpdir(), 'nolu-notice-'))
  execFileSync('npx', ['vite', 'build', '--logLevel', 'error'], { cwd: web, stdio: 'inherit', env: { ...process.env, NOLU_WEB_OUT_DIR: dist } })
}

// ---- size ----
const notice = readFileSync(path.join(dist, 'oss-notice.json'))
const parsed = JSON.parse(notice.toString('utf8'))
const scripts = readdirSync(path.join(dist, 'assets')).filter((file) => file.endsWith('.js'))
const scriptBytes = scripts.reduce((sum, file) => sum + statSync(path.join(dist, 'assets', file)).size, 0)
const brotli = brotliCompressSync(notice).length
const scriptBrotli = scripts.reduce((sum, file) => sum + brotliCompressSync(readFileSync(path.join(dist, 'assets', file))).length, 0)
console.log(`notice: ${notice.length} bytes raw, ${brotli} bytes brotli; ${parsed.components.length} components, ${parsed.licenseBlocks.length} blocks`)
console.log(`bundle JavaScript (baseline): ${scriptBytes} bytes raw, ${scriptBrotli} bytes brotli`)
console.log(`ratio notice/bundle: raw ${(notice.length / scriptBytes).toFixed(3)}, brotli ${(brotli / scriptBrotli).toFixed(3)}`)

// ---- time to show ----
const server = await preview({ root: dist, configFile: false, logLevel: 'error', build: { outDir: dist }, preview: { host: '127.0.0.1', port: 0, strictPort: false } })
const baseUrl = `http://127.0.0.1:${server.httpServer.address().port}/`
const loader = await createServer({ root: web, configFile: false, logLevel: 'error', server: { middlewareMode: true, hmr: false }, appType: 'custom' })
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
try {
  const { launchChromium } = await loader.ssrLoadModule('/tests/pages/browser.ts')
  const { createFakeIpcHost } = await loader.ssrLoadModule('/tests/pages/fakeIpc.ts')
  const { answerPetAndPanel } = await loader.ssrLoadModule('/tests/pages/petPanelBus.ts')
  const { DEFAULT_SHORTCUTS } = await loader.ssrLoadModule('/tests/pages/rootStartup.ts')
  const browser = await launchChromium()

  /** One opening from a fresh browser context (no cache): ms from the link's click to the window's content painted. */
  async function openOnce(link, windowLabel, openCommand, contentSelector) {
    const context = await browser.newContext({ viewport: { width: 1100, height: 900 } })
    const host = await createFakeIpcHost(context, baseUrl)
    await answerPetAndPanel(context, host.bus, ['main', 'panel', windowLabel])
    for (const command of ['apply_main_window_position', 'close_panel_window', 'raise_panel_window_above_pets', 'set_panel_window_collapsed', 'open_oss_notice_window', 'plugin:window|start_dragging'])
      host.bus.handle(command, () => null)
    host.bus.handle('is_elevated_autostart_enabled', () => false)
    host.bus.handle('get_app_shortcuts', () => DEFAULT_SHORTCUTS)
    const open = async (label, route, init) => {
      const page = await context.newPage()
      await host.install(page, label)
      if (init) await page.addInitScript(init.script, init.arg)
      await page.goto(new URL(route, baseUrl).href)
      return page
    }
    await (await open('main', '#/')).locator('[data-page="main"]').waitFor()
    const panel = await open('panel', '#/panel')
    await host.emitFromNative('dock-open-panel', 'setting', 'main')
    const anchor = panel.locator(`.settings-tab__links a[data-link="${link}"]`)
    await anchor.waitFor()
    await panel.waitForTimeout(300)
    // The native side builds the window on its first opening: a new page here.
    let windowPage
    host.bus.handle(openCommand, () => {
      windowPage = open(windowLabel, `#/${windowLabel}`, {
        // Stamps the second frame after the content appears: it has been painted.
        script: (selector) => {
          new MutationObserver((_records, observer) => {
            if (!document.querySelector(selector)) return
            observer.disconnect()
            requestAnimationFrame(() => requestAnimationFrame(() => (window.__paintedAt = Date.now())))
          }).observe(document, { childList: true, subtree: true })
        },
        arg: contentSelector,
      })
      return null
    })
    const clickedAt = await anchor.evaluate((el) => {
      const at = Date.now()
      el.click()
      return at
    })
    await new Promise((resolve) => setTimeout(resolve, 50))
    const page = await windowPage
    await page.waitForFunction(() => window.__paintedAt, null, { timeout: 20_000 })
    const paintedAt = await page.evaluate(() => window.__paintedAt)
    await context.close()
    return paintedAt - clickedAt
  }

  const times = { notice: [], about: [] }
  await openOnce('setting_copyright_about', 'about', 'open_about_window', '.about-body *') // warm-up of the browser
  for (let i = 0; i < rounds; i += 1) {
    times.about.push(await openOnce('setting_copyright_about', 'about', 'open_about_window', '.about-body *'))
    times.notice.push(await openOnce('setting_copyright_opensource', 'oss-notice', 'open_oss_notice_window', '.oss-block__text'))
  }
  const about = median(times.about)
  const shown = median(times.notice)
  console.log(`about link to about painted (baseline): median ${about} ms of ${rounds} [${times.about.join(', ')}]`)
  console.log(`legal link to notice painted: median ${shown} ms of ${rounds} [${times.notice.join(', ')}]`)
  console.log(`ratio notice/about: ${(shown / about).toFixed(2)}`)
  await browser.close()
} finally {
  await loader.close()
  await new Promise((resolve) => server.httpServer.close(resolve))
}
