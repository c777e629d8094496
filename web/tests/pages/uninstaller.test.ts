import { mkdirSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from 'vitest'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { launchChromium } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { standinControl } from './standin'

// The uninstaller page in Chromium against a fake uninstaller shell.

interface Status {
  phase: string
  percent: number
  message: string
}

interface Shell {
  host: FakeIpcHost
  page: Page
  status: Status
  running: boolean
  exitError?: string
  startError?: string
}

const SCREENSHOTS = process.env.NOLU_SCREENSHOT_DIR ?? join(tmpdir(), 'nolu-uninstaller-screens')
mkdirSync(SCREENSHOTS, { recursive: true })

let browser: Browser
const contexts: BrowserContext[] = []

beforeAll(async () => {
  browser = await launchChromium()
  const context = await browser.newContext()
  const page = await context.newPage()
  await page.goto(new URL('#/uninstaller', inject('baseUrl')).href)
  await page.locator('[data-page="uninstaller"]').waitFor({ timeout: 60_000 })
  await context.close()
})

afterAll(async () => {
  await browser?.close()
})

afterEach(async () => {
  for (const context of contexts.splice(0)) await context.close()
})

async function openUninstaller(options: { locale?: unknown; running?: boolean; exitError?: string; startError?: string } = {}): Promise<Shell> {
  const context = await browser.newContext({ viewport: { width: 720, height: 456 } })
  contexts.push(context)
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  const shell = {
    host,
    status: { phase: 'idle', percent: 0, message: '等待卸载' },
    running: options.running ?? false,
    exitError: options.exitError,
    startError: options.startError,
  } as Shell
  const bus = host.bus
  bus.handle('get_track_os_info', () => ({ os: 'Linux', osVersion: '6.1.0' }))
  bus.handle('plugin:app|version', () => '1.0.4')
  bus.handle('get_installed_app_locale', () => options.locale ?? null)
  bus.handle('is_installed_app_running', () => shell.running)
  bus.handle('exit_installed_app', async () => {
    await new Promise((resolve) => setTimeout(resolve, 300))
    if (shell.exitError) throw shell.exitError
    shell.running = false
    return null
  })
  bus.handle('start_silent_nsis_uninstall', () => {
    if (shell.startError) throw shell.startError
    shell.status = { phase: 'uninstalling', percent: 5, message: '正在准备卸载' }
    return null
  })
  bus.handle('get_silent_nsis_uninstall_status', () => shell.status)
  for (const command of ['minimize', 'close', 'start_dragging']) bus.handle(`plugin:window|${command}`, () => null)
  shell.page = await host.openWindow('uninstaller-shell', '#/uninstaller')
  await shell.page.locator('[data-page="uninstaller"]').waitFor()
  return shell
}

const viewOf = (page: Page) => page.locator('[data-page="uninstaller"]').getAttribute('data-view')
const dialogs = async (page: Page) =>
  page.locator('[data-dialog]').evaluateAll((nodes) => nodes.map((node) => node.getAttribute('data-dialog')))

describe('uninstalling', () => {
  it('erases data on request, follows the status to success and closes with complete', async () => {
    const shell = await openUninstaller()
    await shell.page.screenshot({ path: join(SCREENSHOTS, 'uninstaller-confirm-en.png') })
    await shell.page.click('[data-action="erase-data"]')
    await shell.page.click('[data-action="uninstall"]')
    await expect.poll(() => viewOf(shell.page)).toBe('progress')
    expect(shell.host.bus.callsTo('start_silent_nsis_uninstall')[0]?.args).toEqual({ payload: { deleteUserData: true } })
    shell.status = { phase: 'uninstalling', percent: 35, message: '正在移除安装文件' }
    await expect.poll(() => shell.page.locator('[data-field="progress"]').getAttribute('style')).toContain('35%')
    await shell.page.screenshot({ path: join(SCREENSHOTS, 'uninstaller-progress-en.png') })
    await shell.page.click('[data-action="close"]', { force: true })
    expect(shell.host.bus.callsTo('plugin:window|close')).toHaveLength(0)
    shell.status = { phase: 'completed', percent: 100, message: '卸载完成' }
    await expect.poll(() => viewOf(shell.page)).toBe('success')
    await shell.page.screenshot({ path: join(SCREENSHOTS, 'uninstaller-success-en.png') })
    await shell.page.click('[data-action="complete"]')
    await expect.poll(() => shell.host.bus.callsTo('plugin:window|close').length).toBe(1)
  })

  it('a running companion: the dialog, the waiting text with its buttons disabled, then the removal', async () => {
    const shell = await openUninstaller({ running: true, locale: 'fr' })
    await shell.page.click('[data-action="uninstall"]')
    expect(await dialogs(shell.page)).toEqual(['running-app'])
    expect(await shell.page.textContent('[data-field="running-message"]')).toContain(
      "Veuillez fermer l'application avant de la désinstaller.",
    )
    await shell.page.screenshot({ path: join(SCREENSHOTS, 'uninstaller-running-fr.png') })
    await shell.page.click('[data-action="exit-app"]')
    await expect.poll(() => shell.page.textContent('[data-field="running-message"]')).toContain('Fermeture')
    for (const action of ['exit-app', 'running-cancel', 'running-close'])
      expect(await shell.page.isDisabled(`[data-action="${action}"]`)).toBe(true)
    await expect.poll(() => viewOf(shell.page)).toBe('progress')
    expect(await dialogs(shell.page)).toEqual([])
  })

  it('an exit that times out is a notice and the confirm view stays', async () => {
    const shell = await openUninstaller({ running: true, exitError: 'APP_EXIT_TIMEOUT' })
    await shell.page.click('[data-action="uninstall"]')
    await shell.page.click('[data-action="exit-app"]')
    await expect.poll(() => dialogs(shell.page)).toEqual(['notice'])
    expect(await shell.page.textContent('[data-field="notice"]')).toBe(
      'Failed to exit the application. Please exit manually and try again.',
    )
    expect(await viewOf(shell.page)).toBe('confirm')
    expect(shell.host.bus.callsTo('start_silent_nsis_uninstall')).toHaveLength(0)
  })

  it('a start refused with APP_RUNNING opens the running dialog; other refusals are a notice', async () => {
    const shell = await openUninstaller({ startError: 'APP_RUNNING' })
    await shell.page.click('[data-action="uninstall"]')
    await expect.poll(() => dialogs(shell.page)).toEqual(['running-app'])
    await shell.page.click('[data-action="running-cancel"]')
    shell.startError = '已有卸载任务正在执行。'
    await shell.page.click('[data-action="uninstall"]')
    await expect.poll(() => dialogs(shell.page)).toEqual(['notice'])
    expect(await shell.page.textContent('[data-field="notice"]')).toBe('Could not start the uninstaller. Please try again.')
  })

  it('every failed attempt is reported: a failed removal, then a failed check, then a failed exit', async () => {
    const shell = await openUninstaller({ exitError: 'APP_EXIT_TIMEOUT' })
    // Each failure's count is sent at once: the stand-in's reports list them one by one.
    const reported = async () => {
      await shell.page.evaluate("import('/services/alertReport.ts').then((m) => m.flushAlertReports())")
      const reports = (await standinControl(inject('standinOrigin'), 'alert-reports')) as Array<Record<string, number>>
      return reports.reduce((sum, r) => sum + (r['installer:uninstall_failed'] ?? 0), 0)
    }
    await standinControl(inject('standinOrigin'), 'reset', {})
    await shell.page.click('[data-action="uninstall"]')
    await expect.poll(() => viewOf(shell.page)).toBe('progress')
    shell.status = { phase: 'failed', percent: 40, message: '删除安装目录失败' }
    await expect.poll(() => dialogs(shell.page)).toEqual(['notice'])
    await expect.poll(reported).toBe(1)
    await shell.page.click('[data-action="notice-cancel"]')

    shell.host.bus.handle('is_installed_app_running', () => {
      throw 'process list unreadable'
    })
    await shell.page.click('[data-action="uninstall"]')
    await expect.poll(() => dialogs(shell.page)).toEqual(['notice'])
    await expect.poll(reported).toBe(2)
    await shell.page.click('[data-action="notice-cancel"]')

    shell.host.bus.handle('is_installed_app_running', () => true)
    await shell.page.click('[data-action="uninstall"]')
    await shell.page.click('[data-action="exit-app"]')
    await expect.poll(() => dialogs(shell.page)).toEqual(['notice'])
    await expect.poll(reported).toBe(3)
  })

  it('presses on the check box label or a dialog start no drag; the background does', async () => {
    const shell = await openUninstaller({ running: true })
    await shell.page.click('.uninstaller-erase span')
    expect(shell.host.bus.callsTo('plugin:window|start_dragging')).toHaveLength(0)
    await shell.page.mouse.click(40, 420)
    await expect.poll(() => shell.host.bus.callsTo('plugin:window|start_dragging').length).toBe(1)
    await shell.page.click('[data-action="uninstall"]')
    await shell.page.click('[data-field="running-message"]')
    expect(shell.host.bus.callsTo('plugin:window|start_dragging')).toHaveLength(1)
  })
})
