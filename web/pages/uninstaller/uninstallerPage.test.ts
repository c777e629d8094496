import { afterEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { createBridge, type Bridge } from '../../shell/bridge'
import { createFakeBus, type FakeBus } from '../../shell/bus.fake'
import { INSTALLER_TRANSLATIONS } from '../installer/installerTranslations'
import { createUninstallerPage, STATUS_POLL_MS, UNINSTALL_FAILED_ALERT } from './uninstallerPage'

const en = INSTALLER_TRANSLATIONS.en

interface Shell {
  status: { phase: string; percent: number; message: string }
  running: boolean | string
  startError?: string
  exit?: () => Promise<null>
  locale: unknown
}

function setUp(shell: Partial<Shell> = {}, options: { native?: boolean } = {}) {
  const s: Shell = { status: { phase: 'idle', percent: 0, message: '等待卸载' }, running: false, locale: null, ...shell }
  const bus: FakeBus = createFakeBus()
  bus.handle('get_installed_app_locale', () => s.locale)
  bus.handle('is_installed_app_running', () => {
    if (typeof s.running === 'string') throw s.running
    return s.running
  })
  bus.handle('exit_installed_app', () => (s.exit ? s.exit() : null))
  bus.handle('start_silent_nsis_uninstall', () => {
    if (s.startError) throw s.startError
    s.status = { phase: 'uninstalling', percent: 5, message: '正在准备卸载' }
    return null
  })
  bus.handle('get_silent_nsis_uninstall_status', () => s.status)
  for (const command of ['close', 'minimize', 'start_dragging']) bus.handle(`plugin:window|${command}`, () => null)
  const bridge: Bridge = options.native === false ? createBridge(null) : createBridge(bus.window('uninstaller-shell'))
  const tracking = {
    reportUninstallOpen: vi.fn(),
    reportUninstallClick: vi.fn(),
    reportUninstallBegin: vi.fn(),
    reportUninstallComplete: vi.fn(),
    reportUninstallFail: vi.fn(),
  }
  const reportAlert = vi.fn()
  const goHome = vi.fn()
  const page = createUninstallerPage({
    bridge,
    storage: null,
    tracking,
    reportAlert,
    goHome,
    initialAppLocale: () => 'en',
    console: { error: () => {} },
  })
  page.mount()
  return { s, bus, page, tracking, reportAlert, goHome }
}

async function settle(bus: FakeBus): Promise<void> {
  await bus.idle()
  await nextTick()
}

async function tick(bus: FakeBus, ms = STATUS_POLL_MS): Promise<void> {
  await vi.advanceTimersByTimeAsync(ms)
  await settle(bus)
}

afterEach(() => {
  vi.useRealTimers()
})

describe('the uninstaller page', () => {
  it('keeps the bar from going back and reports completion once with the success view', async () => {
    vi.useFakeTimers()
    const { s, bus, page, tracking } = setUp()
    await page.uninstall()
    await settle(bus)
    expect(page.state.view).toBe('progress')
    expect(bus.callsTo('start_silent_nsis_uninstall')[0]?.args).toEqual({ payload: { deleteUserData: false } })
    s.status = { phase: 'uninstalling', percent: 35, message: '正在移除安装文件' }
    await tick(bus)
    expect(page.state.percent).toBe(35)
    s.status = { phase: 'uninstalling', percent: 5, message: '' }
    await tick(bus)
    expect(page.state.percent).toBe(35)
    s.status = { phase: 'completed', percent: 100, message: '卸载完成' }
    await tick(bus)
    await tick(bus)
    expect(page.state.view).toBe('success')
    expect(tracking.reportUninstallComplete).toHaveBeenCalledTimes(1)
    expect(tracking.reportUninstallBegin).toHaveBeenCalledTimes(1)
    const polls = bus.callsTo('get_silent_nsis_uninstall_status').length
    await tick(bus, 1000)
    expect(bus.callsTo('get_silent_nsis_uninstall_status')).toHaveLength(polls)
  })

  it('a failed status reports once per attempt; APP_RUNNING opens the running dialog', async () => {
    vi.useFakeTimers()
    const { s, bus, page, tracking, reportAlert } = setUp()
    await page.uninstall()
    s.status = { phase: 'failed', percent: 0, message: '无法删除 /x：busy' }
    await tick(bus)
    expect(page.state.view).toBe('confirm')
    expect(page.state.noticeText).toBe(en.uninstallFailed)
    bus.handle('get_silent_nsis_uninstall_status', () => {
      throw 'late'
    })
    await tick(bus)
    expect(tracking.reportUninstallFail).toHaveBeenCalledTimes(1)
    expect(tracking.reportUninstallFail).toHaveBeenCalledWith('uninstall_failed')
    expect(reportAlert).toHaveBeenCalledTimes(1)
    expect(reportAlert).toHaveBeenCalledWith(UNINSTALL_FAILED_ALERT)

    bus.handle('get_silent_nsis_uninstall_status', () => s.status)
    page.closeNotice()
    await page.uninstall()
    s.status = { phase: 'failed', percent: 0, message: 'APP_RUNNING' }
    await tick(bus)
    expect(page.state.runningDialogOpen).toBe(true)
    expect(page.state.noticeText).toBe('')
    expect(tracking.reportUninstallFail).toHaveBeenCalledTimes(2)
  })

  it('a double click makes one running check; a running companion opens the dialog without a start', async () => {
    const { bus, page } = setUp({ running: true })
    await Promise.all([page.uninstall(), page.uninstall()])
    await settle(bus)
    expect(bus.callsTo('is_installed_app_running')).toHaveLength(1)
    expect(bus.callsTo('start_silent_nsis_uninstall')).toHaveLength(0)
    expect(page.state.runningDialogOpen).toBe(true)
    expect(page.state.busy).toBe(false)
  })

  it('exit shows the waiting text, blocks the dialog, then starts the removal', async () => {
    let finish: (value: null) => void = () => {}
    const { bus, page } = setUp({ running: true, exit: () => new Promise((resolve) => (finish = resolve)) })
    await page.uninstall()
    const exiting = page.exitInstalledApp()
    await expect.poll(() => bus.callsTo('exit_installed_app').length).toBe(1) // the handler stays pending
    expect(page.state.busy).toBe(true)
    page.closeRunningDialog()
    expect(page.state.runningDialogOpen).toBe(true)
    finish(null)
    await exiting
    await settle(bus)
    expect(page.state.runningDialogOpen).toBe(false)
    expect(page.state.view).toBe('progress')
    expect(bus.callsTo('is_installed_app_running')).toHaveLength(1)
  })

  it('an exit that times out closes the dialog and shows exitAppFailed', async () => {
    const { bus, page, tracking } = setUp({
      running: true,
      exit: () => Promise.reject('APP_EXIT_TIMEOUT'),
    })
    await page.uninstall()
    await page.exitInstalledApp()
    await settle(bus)
    expect(page.state.runningDialogOpen).toBe(false)
    expect(page.state.noticeText).toBe(en.exitAppFailed)
    expect(page.state.view).toBe('confirm')
    expect(tracking.reportUninstallFail).toHaveBeenCalledTimes(1)
  })

  it.each([
    ['APP_RUNNING', true, ''],
    ['已有卸载任务正在执行。', false, en.uninstallStartFailed],
    ['INSTALL_PATH_ROOT', false, en.uninstallStartFailed],
  ])('a start refused with %s', async (error, dialog, notice) => {
    const { page, tracking } = setUp({ startError: error })
    await page.uninstall()
    expect(page.state.runningDialogOpen).toBe(dialog)
    expect(page.state.noticeText).toBe(notice)
    expect(page.state.view).toBe('confirm')
    expect(tracking.reportUninstallFail).toHaveBeenCalledTimes(1)
    expect(tracking.reportUninstallBegin).not.toHaveBeenCalled()
  })

  it('a failing running check is a failed start', async () => {
    const { page, tracking, bus } = setUp({ running: '无法检查运行中的程序：x' })
    await page.uninstall()
    expect(page.state.noticeText).toBe(en.uninstallStartFailed)
    expect(tracking.reportUninstallFail).toHaveBeenCalledTimes(1)
    expect(bus.callsTo('start_silent_nsis_uninstall')).toHaveLength(0)
  })

  it.each([
    ['fr', 'fr'],
    ['zh', 'en'],
    [null, 'en'],
    ['FR', 'en'],
  ])('the installed locale %s gives the page %s, asked once with domestic false', async (installed, shown) => {
    const { bus, page } = setUp({ locale: installed })
    await page.uninstall()
    expect(page.state.locale).toBe(shown)
    expect(bus.callsTo('get_installed_app_locale')).toHaveLength(1)
    expect(bus.callsTo('get_installed_app_locale')[0]?.args).toEqual({ domestic: false })
  })

  it('the title-bar close is ignored while removing; cancel and complete close the window', async () => {
    vi.useFakeTimers()
    const { bus, page } = setUp()
    await page.uninstall()
    await page.closeFromTitleBar()
    await settle(bus)
    expect(bus.callsTo('plugin:window|close')).toHaveLength(0)
    await page.closeWindow()
    await settle(bus)
    expect(bus.callsTo('plugin:window|close')).toHaveLength(1)
  })

  it('a window that cannot close sends the page home', async () => {
    const { bus, page, goHome } = setUp()
    bus.handle('plugin:window|close', () => {
      throw 'refused'
    })
    await page.closeWindow()
    expect(goHome).toHaveBeenCalledTimes(1)
  })

  it('presses on controls and dialogs start no drag; on the background they do', async () => {
    const { bus, page } = setUp()
    document.body.innerHTML = '<div id="bg"></div><button id="b"><span id="inner"></span></button><div role="dialog"><p id="d"></p></div>'
    for (const id of ['inner', 'd']) page.pointerDown({ button: 0, target: document.getElementById(id) })
    page.pointerDown({ button: 2, target: document.getElementById('bg') })
    await settle(bus)
    expect(bus.callsTo('plugin:window|start_dragging')).toHaveLength(0)
    page.pointerDown({ button: 0, target: document.getElementById('bg') })
    await settle(bus)
    expect(bus.callsTo('plugin:window|start_dragging')).toHaveLength(1)
  })

  it('outside the program the click goes straight to a preview that succeeds after 3.25 s', async () => {
    vi.useFakeTimers()
    const { page, tracking } = setUp({}, { native: false })
    await page.uninstall()
    expect(page.state.view).toBe('progress')
    await vi.advanceTimersByTimeAsync(3200)
    expect(page.state.view).toBe('progress')
    await vi.advanceTimersByTimeAsync(65)
    await nextTick()
    expect(page.state.view).toBe('success')
    expect(tracking.reportUninstallComplete).toHaveBeenCalledTimes(1)
  })
})
