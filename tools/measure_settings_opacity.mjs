// What dragging the settings tab's opacity slider costs, in Chromium with the
// fake bridge: bus events, settings-record writes and native menu syncs per
// second, against the slider's own input events in the same run (the baseline).
//   node tools/measure_settings_opacity.mjs   (needs /usr/bin/chromium; DRAG_MS sets the drag, default 1500)
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { createServer } from '../web/node_modules/vite/dist/node/index.js'
import { startStandinChild } from './standin_child.mjs'

const web = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'web')
const dragMs = Number(process.env.DRAG_MS ?? 1500)

const { child: standin, origin } = await startStandinChild()
process.env.NOLU_API_HOST = `${origin}/`
const server = await createServer({ configFile: path.join(web, 'vite.config.ts'), root: web, logLevel: 'error', server: { host: '127.0.0.1', port: 0, hmr: false } })
await server.listen()
const baseUrl = `http://127.0.0.1:${server.httpServer.address().port}/`
const loader = await createServer({ root: web, configFile: false, logLevel: 'error', server: { middlewareMode: true, hmr: false }, appType: 'custom' })
try {
  const { launchChromium } = await loader.ssrLoadModule('/tests/pages/browser.ts')
  const { createFakeIpcHost } = await loader.ssrLoadModule('/tests/pages/fakeIpc.ts')
  const { answerPetAndPanel } = await loader.ssrLoadModule('/tests/pages/petPanelBus.ts')
  const { DEFAULT_SHORTCUTS } = await loader.ssrLoadModule('/tests/pages/rootStartup.ts')
  const browser = await launchChromium()
  const context = await browser.newContext({ viewport: { width: 1100, height: 900 } })
  const host = await createFakeIpcHost(context, baseUrl)
  await answerPetAndPanel(context, host.bus, ['main', 'panel'])
  for (const command of ['apply_main_window_position', 'close_panel_window', 'raise_panel_window_above_pets', 'set_panel_window_collapsed'])
    host.bus.handle(command, () => null)
  host.bus.handle('is_elevated_autostart_enabled', () => false)
  host.bus.handle('get_app_shortcuts', () => DEFAULT_SHORTCUTS)
  await context.addInitScript(() => {
    const set = Storage.prototype.setItem
    window.__settingsWrites = 0
    Storage.prototype.setItem = function (key, value) {
      if (key === 'nolumoxle-settings') window.__settingsWrites += 1
      return set.call(this, key, value)
    }
  })
  const open = async (label, route) => {
    const page = await context.newPage()
    await host.install(page, label)
    await page.goto(new URL(route, baseUrl).href)
    await page.locator(`[data-page="${label}"]`).waitFor()
    return page
  }
  await open('main', '#/')
  const panel = await open('panel', '#/panel')
  await host.emitFromNative('dock-open-panel', 'setting', 'main')
  const slider = panel.locator('[data-row="opacity"] input[type="range"]')
  await slider.waitFor()
  await panel.waitForTimeout(1000)
  await slider.evaluate((el) => {
    window.__inputs = 0
    el.addEventListener('input', () => (window.__inputs += 1))
  })
  const box = await slider.boundingBox()
  const y = box.y + box.height / 2
  await panel.mouse.move(box.x + box.width - 2, y)
  await panel.mouse.down()
  host.bus.clearCalls()
  const writesBefore = await panel.evaluate(() => window.__settingsWrites)
  const started = Date.now()
  const steps = 100
  for (let i = 1; i <= steps; i += 1) {
    await panel.mouse.move(box.x + box.width - 2 - ((box.width - 4) * i) / steps, y)
    await panel.waitForTimeout(dragMs / steps)
  }
  await panel.mouse.up()
  const seconds = (Date.now() - started) / 1000
  await panel.waitForTimeout(300)
  const inputs = await slider.evaluate(() => window.__inputs)
  const writes = (await panel.evaluate(() => window.__settingsWrites)) - writesBefore
  const events = host.bus.callsTo('plugin:event|emit').filter((c) => c.label === 'panel' && c.args.event === 'plim-settings-opacity').length
  const syncs = host.bus.callsTo('sync_native_menu').length
  const rate = (n) => (n / seconds).toFixed(1)
  console.log(`drag: ${seconds.toFixed(2)} s, slider input events (baseline) ${inputs} = ${rate(inputs)}/s`)
  console.log(`plim-settings-opacity: ${events} = ${rate(events)}/s, ratio ${(events / inputs).toFixed(2)}`)
  console.log(`settings record writes (panel): ${writes} = ${rate(writes)}/s, ratio ${(writes / inputs).toFixed(2)}`)
  console.log(`sync_native_menu calls (all windows): ${syncs} = ${rate(syncs)}/s, ratio ${(syncs / inputs).toFixed(2)}`)
  await browser.close()
} finally {
  await loader.close()
  await server.close()
  standin.kill('SIGTERM')
}
