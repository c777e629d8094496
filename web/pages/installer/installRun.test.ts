import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { INSTALLER_TRANSLATIONS } from './installerTranslations'
import {
  EASE_TICK_MS,
  STATUS_POLL_MS,
  easeStep,
  installErrorText,
  runSilentInstall,
  simulateInstallProgress,
  type InstallRequest,
  type InvokeFn,
} from './installRun'

const REQUEST: InstallRequest = {
  installPath: '/home/u/.local/share/NoluMoxleGlobal',
  createDesktopShortcut: true,
  createStartMenuShortcut: true,
  domestic: false,
  locale: 'en',
  otaUpdate: false,
}

describe('easeStep', () => {
  it('closes a sixth of the gap per tick, at least one point', () => {
    const shown: number[] = []
    for (let displayed = 0; displayed < 100; ) shown.push((displayed = easeStep(displayed, 100)))
    expect(shown).toEqual([17, 31, 43, 53, 61, 68, 74, 79, 83, 86, 89, 91, 93, 95, 96, 97, 98, 99, 100])
  })

  it.each([
    [95, 100, 96],
    [80, 80, 80],
    [90, 40, 90],
    [0, 3, 1],
    [10, 70, 20],
  ])('from %i toward %i shows %i', (displayed, target, next) => {
    expect(easeStep(displayed, target)).toBe(next)
  })
})

interface Status {
  phase: string
  percent: number
  message: string
}

interface FakeShell {
  calls: string[]
  status: Status
  startError: string | null
  pollError: string | null
  invoke: InvokeFn
}

/** A shell whose status the test sets; every call is recorded. */
function fakeShell(): FakeShell {
  const calls: string[] = []
  const shell: FakeShell = {
    calls,
    status: { phase: 'preparing', percent: 5, message: '正在准备安装' },
    startError: null,
    pollError: null,
    invoke: (async (command: string, args?: Record<string, unknown>) => {
      calls.push(command)
      if (command === 'start_silent_nsis_install') {
        expect(args).toEqual({ payload: REQUEST })
        if (shell.startError) throw shell.startError
        return null
      }
      if (command === 'get_silent_nsis_status') {
        if (shell.pollError) throw shell.pollError
        return { ...shell.status }
      }
      throw `command ${command} not found`
    }) as InvokeFn,
  }
  return shell
}

describe('runSilentInstall inside the program', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  function start(shell: FakeShell) {
    const shown: number[] = []
    const outcome = { done: false, error: null as Error | null }
    const handle = runSilentInstall(REQUEST, (p) => shown.push(p.percent), { invoke: shell.invoke, isNativeRuntime: () => true })
    handle.done.then(
      () => (outcome.done = true),
      (error: Error) => (outcome.error = error),
    )
    return { shown, outcome, handle }
  }

  it('a completion at 100 while 95 shows passes 96 to 100 in five ticks, then succeeds', async () => {
    const shell = fakeShell()
    shell.status = { phase: 'finishing', percent: 95, message: '' }
    const { shown, outcome } = start(shell)
    await vi.advanceTimersByTimeAsync(STATUS_POLL_MS * 8)
    expect(shown.at(-1)).toBe(95)
    shell.status = { phase: 'completed', percent: 100, message: '安装完成' }
    await vi.advanceTimersByTimeAsync(STATUS_POLL_MS)
    const before = shown.length
    await vi.advanceTimersByTimeAsync(EASE_TICK_MS * 5)
    expect(shown.slice(before)).toEqual([96, 97, 98, 99, 100])
    expect(outcome.done).toBe(true)
    const polls = shell.calls.length
    await vi.advanceTimersByTimeAsync(STATUS_POLL_MS * 4)
    expect(shell.calls.length).toBe(polls)
  })

  it('a status below an earlier one changes nothing on screen', async () => {
    const shell = fakeShell()
    shell.status = { phase: 'installing', percent: 60, message: '' }
    const { shown } = start(shell)
    await vi.advanceTimersByTimeAsync(2000)
    shell.status = { phase: 'installing', percent: 30, message: '' }
    await vi.advanceTimersByTimeAsync(2000)
    expect(Math.max(...shown)).toBe(60)
    expect(shown).toEqual([...shown].sort((a, b) => a - b))
  })

  it('a failed status stops the display where it is and fails with the code', async () => {
    const shell = fakeShell()
    shell.status = { phase: 'installing', percent: 80, message: '' }
    const { shown, outcome } = start(shell)
    await vi.advanceTimersByTimeAsync(3000)
    expect(shown.at(-1)).toBe(80)
    shell.status = { phase: 'failed', percent: 0, message: 'INSTALL_PROCESS_FAILED' }
    await vi.advanceTimersByTimeAsync(STATUS_POLL_MS)
    const count = shown.length
    await vi.advanceTimersByTimeAsync(2000)
    expect(shown.length).toBe(count)
    expect(shown.at(-1)).toBe(80)
    expect(outcome.error?.message).toBe('INSTALL_PROCESS_FAILED')
  })

  it('a refused start fails at once and starts no timer', async () => {
    const shell = fakeShell()
    shell.startError = 'INSTALL_TEMP_DIR_FAILED: Permission denied'
    const { outcome } = start(shell)
    await vi.advanceTimersByTimeAsync(2000)
    expect(outcome.error?.message).toBe('INSTALL_TEMP_DIR_FAILED: Permission denied')
    expect(shell.calls).toEqual(['start_silent_nsis_install'])
  })

  it('a poll that fails ends the run as failed', async () => {
    const shell = fakeShell()
    const { outcome } = start(shell)
    await vi.advanceTimersByTimeAsync(STATUS_POLL_MS * 2)
    shell.pollError = 'INSTALL_STATUS_UNAVAILABLE'
    await vi.advanceTimersByTimeAsync(STATUS_POLL_MS)
    expect(outcome.error?.message).toBe('INSTALL_STATUS_UNAVAILABLE')
  })

  it('after cancel nothing changes and the run never settles', async () => {
    const shell = fakeShell()
    shell.status = { phase: 'installing', percent: 50, message: '' }
    const { shown, outcome, handle } = start(shell)
    await vi.advanceTimersByTimeAsync(STATUS_POLL_MS * 2)
    handle.cancel()
    const count = shown.length
    shell.status = { phase: 'failed', percent: 0, message: 'INSTALL_PROCESS_FAILED' }
    await vi.advanceTimersByTimeAsync(3000)
    expect(shown.length).toBe(count)
    expect(outcome).toEqual({ done: false, error: null })
  })
})

describe('the preview run', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it('rises by 2 every 90 ms and succeeds at 100 after 4.5 s', async () => {
    const shown: number[] = []
    let done = false
    const handle = runSilentInstall(REQUEST, (p) => shown.push(p.percent), { invoke: fakeShell().invoke, isNativeRuntime: () => false })
    void handle.done.then(() => (done = true))
    await vi.advanceTimersByTimeAsync(90)
    expect(shown).toEqual([2])
    await vi.advanceTimersByTimeAsync(4410 - 1)
    expect(done).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(shown).toHaveLength(50)
    expect(shown.at(-1)).toBe(100)
    expect(done).toBe(true)
  })

  it('cancel stops it and lets it succeed at once', async () => {
    const shown: number[] = []
    const handle = simulateInstallProgress(REQUEST, (p) => shown.push(p.percent))
    await vi.advanceTimersByTimeAsync(900)
    handle.cancel()
    await expect(handle.done).resolves.toBeUndefined()
    await vi.advanceTimersByTimeAsync(900)
    expect(shown).toHaveLength(10)
  })
})

describe('installErrorText', () => {
  const en = INSTALLER_TRANSLATIONS.en
  it.each([
    ['INSTALL_PATH_ROOT', 'install', 'Installation failed: You cannot install directly in the root of a drive or network share. Please select a subfolder.'],
    [new Error('INSTALL_TEMP_DIR_FAILED: Permission denied (os error 13)'), 'install',
      'Installation failed: Could not create the temporary installation folder. Check disk space and folder access permissions, then try again.'],
    ['INSTALL_TEMP_DIR_FAILED', 'install',
      'Installation failed: Could not create the temporary installation folder. Check disk space and folder access permissions, then try again.'],
    ['APP_EXIT_TIMEOUT', 'install', 'Failed to exit the application. Please exit manually and try again.'],
    [new Error('APP_EXIT_FAILED: detail'), 'launch', 'Failed to exit the application. Please exit manually and try again.'],
    ['APP_LAUNCH_FAILED', 'launch', 'Failed to launch: The system could not launch the app. Please try again.'],
    ['SOMETHING_ELSE', 'install', 'Installation failed: An unexpected error occurred. Please try again.'],
    ['command inspect_install_directory is not available yet', 'install', 'Installation failed: An unexpected error occurred. Please try again.'],
    ['toString', 'install', 'Installation failed: An unexpected error occurred. Please try again.'],
    [42, 'install', 'Installation failed: An unexpected error occurred. Please try again.'],
  ] as const)('%s (%s)', (error, form, text) => {
    expect(installErrorText(error, 'en', en, form)).toBe(text)
  })

  it('INSTALL_FILE_REPLACE_FAILED is its two lines alone', () => {
    const text = installErrorText('INSTALL_FILE_REPLACE_FAILED', 'en', en)
    expect(text.split('\n')).toHaveLength(2)
    expect(text.startsWith('Failed to replace the application file.')).toBe(true)
    expect(text).not.toContain('Installation failed')
  })

  it('takes the table text literally', () => {
    const texts = { ...en, installationFailed: 'X {message} Y' }
    expect(installErrorText('INSTALL_PATH_INVALID', 'de', texts)).toBe(
      'X Der Installationsordner muss ein gültiger absoluter Pfad sein. Y',
    )
  })
})
