import { describe, expect, inject, it } from 'vitest'
import { useBrowserPerFile } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { answerPetWindowLayout } from './petPanelBus'
import { answerRootStartup } from './rootStartup'
import { standinControl } from './standin'

interface Accepted {
  item: { '#distinct_id': string; '#event_name': string; properties: Record<string, unknown> }
}

// The update face of the update page in Chromium, on the fake bus: a detail
// read back when the window is shown, the install relayed to `main` with its
// progress, a failure with retry, and the manual download's buttons.
const { newContext } = useBrowserPerFile()

const DETAIL = {
  currentVersion: '1.0.4',
  newVersion: '1.0.5',
  notes: 'Better pets',
  installerUrl: 'https://dl.example/NoluMoxleSetup.exe',
  requiresManualDownload: false,
}

async function openUpdateWindow(stored: unknown) {
  const context = await newContext()
  const host: FakeIpcHost = await createFakeIpcHost(context, inject('baseUrl'))
  const bus = host.bus
  answerRootStartup(bus, ['main', 'update'])
  for (const command of ['get_maintenance_notice_payload', 'plugin:window|start_dragging']) bus.handle(command, () => null)
  bus.handle('has_maintenance_notice', () => false)
  bus.handle('is_force_update_locked', () => true)
  bus.handle('get_app_update_detail', () => stored)
  bus.handle('get_track_os_info', () => ({ os: 'Linux', osVersion: '6.1.0' }))
  bus.handle('plugin:app|version', () => '1.0.4')
  await context.addInitScript(() => localStorage.setItem('nolumoxle-locale', 'en'))
  const page = await context.newPage()
  const errors: string[] = []
  page.on('pageerror', (error) => errors.push(error.message))
  await host.install(page, 'update')
  await page.goto(new URL('#/update', inject('baseUrl')).href)
  await page.locator('[data-page="update"]').waitFor()
  const requests = () =>
    bus
      .callsTo('plugin:event|emit')
      .map((c) => c.args as { event: string; payload: { sessionId: string } })
      .filter((a) => a.event === 'plim-app-update-install-request')
  return { host, bus, page, errors, requests }
}

describe('update page', () => {
  it('shows the stored detail, relays the install to main with its progress, and offers retry after a failure', async () => {
    const { host, page, errors, requests } = await openUpdateWindow(DETAIL)
    await page.locator('.app-update__title').waitFor()
    expect(await page.locator('.app-update__title').innerText()).toBe('New version v1.0.5 available')
    expect(await page.locator('.app-update__notes').innerText()).toBe('Better pets')

    await page.getByRole('button', { name: 'Update Now' }).click()
    await expect.poll(() => requests().length).toBe(1)
    const sessionId = requests()[0]!.payload.sessionId
    await host.emitFromNative('plim-app-update-install-progress', { sessionId, phase: 'downloading', percent: 40 })
    await host.emitFromNative('plim-app-update-install-progress', { sessionId, phase: 'downloading', percent: 35 })
    await expect.poll(() => page.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('40')
    expect(await page.locator('.app-update__status').innerText()).toBe('Downloading update... 40%')
    expect(await page.getByRole('button').count()).toBe(0)

    await host.emitFromNative('plim-app-update-install-failed', { sessionId, message: 'The signature verification failed' })
    await expect.poll(() => page.locator('.app-update__status').innerText()).toBe('Update Failed: The signature verification failed')
    await page.getByRole('button', { name: 'Retry' }).click()
    await expect.poll(() => requests().length).toBe(2)
    expect(requests()[1]!.payload.sessionId).not.toBe(sessionId)
    expect(errors).toEqual([])
  })

  it('an install whose fresh check in main fails shows the check error, not the latest version', async () => {
    const { host, bus, page, errors } = await openUpdateWindow(DETAIL)
    for (const command of ['set_main_skip_taskbar', 'set_main_force_cursor_ignore', 'set_elevated_autostart', 'plugin:window|set_focusable', 'set_main_hit_region'])
      bus.handle(command, () => null)
    answerPetWindowLayout(page.context(), bus)
    bus.handle('plugin:app|version', () => '1.0.4')
    // The pet window knows the asset host from the activity configuration; its location file fails.
    await standinControl(inject('standinOrigin'), 'faults', { path: '/app/json-host/latest-global_host.json', httpStatus: 500 })
    const main = await host.openWindow('main', '#/')
    await main.locator('.pet-info__count').waitFor()
    await expect.poll(() => bus.callsTo('plugin:event|listen').some((c) => c.label === 'main' && c.args.event === 'plim-app-update-install-request')).toBe(true)
    await page.locator('.app-update__title').waitFor()
    await page.getByRole('button', { name: 'Update Now' }).click()
    await expect.poll(() => page.locator('.app-update__status').innerText()).toBe('Update Failed: updater host HTTP 500')
    expect(bus.callsTo('plugin:updater|download')).toEqual([])
    expect(errors).toEqual([])
  })

  it('a manual detail by event offers only the download; another version replaces it', async () => {
    const { host, page, errors } = await openUpdateWindow(null)
    await host.emitFromNative('plim-app-update-available', { ...DETAIL, requiresManualDownload: true })
    await page.locator('.app-update__title').waitFor()
    expect(await page.getByRole('button', { name: 'Download Installer' }).count()).toBe(1)
    expect(await page.getByRole('button', { name: 'Update Now' }).count()).toBe(0)
    expect(await page.getByRole('button', { name: 'Later' }).count()).toBe(1)
    await host.emitFromNative('plim-app-update-available', { ...DETAIL, newVersion: '1.0.6' })
    await expect.poll(() => page.locator('.app-update__title').innerText()).toBe('New version v1.0.6 available')
    expect(await page.getByRole('button', { name: 'Update Now' }).count()).toBe(1)
    expect(errors).toEqual([])
  })

  it("a failed install, a download page that does not open and the manual download reach the stand-in's collector", async () => {
    const { host, bus, page, errors } = await openUpdateWindow(DETAIL)
    await page.locator('.app-update__title').waitFor()
    await page.waitForFunction(() => (window.fendraldata?.getDeviceId() ?? '') !== '')
    // Other pages send to the same collector: this page's events are those of its device.
    const device = await page.evaluate(() => window.fendraldata!.getDeviceId())
    const sent = async () =>
      ((await standinControl(inject('standinOrigin'), 'collector')) as { accepted: Accepted[] }).accepted
        .filter((a) => a.item['#distinct_id'] === device && a.item['#event_name'].startsWith('app_update'))
        .map((a) => [a.item['#event_name'], a.item.properties.error_code])
    await expect.poll(sent).toEqual([['app_update', undefined]])

    await page.getByRole('button', { name: 'Update Now' }).click()
    await expect.poll(() => bus.callsTo('plugin:event|emit').some((c) => c.args.event === 'plim-app-update-install-request')).toBe(true)
    const request = bus.callsTo('plugin:event|emit').find((c) => c.args.event === 'plim-app-update-install-request')!
    await host.emitFromNative('plim-app-update-install-failed', { sessionId: (request.args.payload as { sessionId: string }).sessionId, message: 'The signature verification failed' })
    await page.getByRole('button', { name: 'Retry' }).waitFor()
    await expect.poll(sent).toEqual([['app_update', undefined], ['app_update_begin', undefined], ['app_update_fail', 'install_failed']])

    // A version offered only by hand: the download page does not open, then it does and the program quits.
    let opens = 0
    bus.handle('plugin:opener|open_url', () => {
      opens += 1
      if (opens === 1) throw 'no browser'
      return null
    })
    let exits = 0
    bus.handle('exit_app', () => void (exits += 1))
    await host.emitFromNative('plim-app-update-available', { ...DETAIL, newVersion: '1.0.6', requiresManualDownload: true })
    await page.getByRole('button', { name: 'Download Installer' }).click()
    await page.getByRole('button', { name: 'Download Installer' }).waitFor()
    await expect.poll(async () => (await sent()).slice(3)).toEqual([['app_update', undefined], ['app_update_fail', 'open_download_failed']])
    await page.getByRole('button', { name: 'Download Installer' }).click()
    await expect.poll(() => exits).toBe(1)
    await expect.poll(async () => (await sent()).slice(5)).toEqual([['app_update_manual_download', undefined]])
    expect(opens).toBe(2)
    expect(errors).toEqual([])
  })
})
