// The installer page's engine: one installation through the installer shell,
// its status followed by polling, and a displayed percent that climbs
// smoothly and never falls; the preview driver outside the program; and the
// sentence shown for an error code of the shell.

import { installerCommands, type InstallRequest } from '../../shell/commands/setupShells'
import type { AppLocale } from '../../shell/locale'
import {
  INSTALL_ERROR_TEXTS,
  type InstallErrorCode,
  type InstallErrorTexts,
  type InstallerTexts,
} from './installerTranslations'

export type { InstallRequest }

export const EASE_TICK_MS = 75
export const STATUS_POLL_MS = 250
export const PREVIEW_STEP_MS = 90
export const PREVIEW_STEP = 2

export interface InstallProgress {
  percent: number
}

/** One run: `done` settles when it ends; `cancel` ends it silently (done then never settles). */
export interface RunHandle {
  done: Promise<void>
  cancel(): void
}

export type InvokeFn = <T = unknown>(command: string, args?: Record<string, unknown>) => Promise<T>

export interface RunDeps {
  invoke: InvokeFn
  isNativeRuntime(): boolean
}

/** The error of a run: its message is the text the shell answered. */
export function runError(reason: unknown): Error {
  if (reason instanceof Error) return reason
  return new Error(typeof reason === 'string' ? reason : String(reason))
}

/** One ease tick: about a sixth of the remaining gap, at least one point, never past the target. */
export function easeStep(displayed: number, target: number): number {
  if (displayed >= target) return displayed
  return Math.min(target, displayed + Math.max(1, Math.ceil((target - displayed) / 6)))
}

interface Settler {
  settled: boolean
  timers: Array<ReturnType<typeof setInterval>>
}

function stop(run: Settler): void {
  run.settled = true
  for (const timer of run.timers.splice(0)) clearInterval(timer)
}

function nativeRun(request: InstallRequest, onProgress: (progress: InstallProgress) => void, invoke: InvokeFn): RunHandle {
  const run: Settler = { settled: false, timers: [] }
  let displayed = 0
  let target = 0
  let completionReported = false
  let succeed: () => void = () => {}
  let failWith: (error: Error) => void = () => {}
  const done = new Promise<void>((resolve, reject) => {
    succeed = resolve
    failWith = reject
  })
  const fail = (reason: unknown) => {
    if (run.settled) return
    stop(run)
    failWith(runError(reason))
  }

  const poll = () => {
    installerCommands.getSilentNsisStatus({ invoke }).then((status) => {
      if (run.settled) return
      if (status?.phase === 'failed') return fail(typeof status.message === 'string' ? status.message : '')
      if (typeof status?.percent === 'number') target = Math.max(target, status.percent)
      if (status?.phase === 'completed') completionReported = true
    }, fail)
  }

  const tick = () => {
    if (run.settled) return
    if (displayed < target) {
      displayed = easeStep(displayed, target)
      onProgress({ percent: displayed })
    }
    if (completionReported && displayed >= 100) {
      stop(run)
      succeed()
    }
  }

  installerCommands.startSilentNsisInstall({ payload: request }, { invoke }).then(() => {
    if (run.settled) return
    run.timers.push(setInterval(tick, EASE_TICK_MS), setInterval(poll, STATUS_POLL_MS))
  }, fail)

  return { done, cancel: () => stop(run) }
}

/** The preview driver: 2 points every 90 ms up to 100; it ignores the request and never fails. */
export function simulateInstallProgress(_request: InstallRequest, onProgress: (progress: InstallProgress) => void): RunHandle {
  let percent = 0
  let finish: () => void = () => {}
  const done = new Promise<void>((resolve) => {
    finish = resolve
  })
  const timer = setInterval(() => {
    percent = Math.min(100, percent + PREVIEW_STEP)
    onProgress({ percent })
    if (percent >= 100) {
      clearInterval(timer)
      finish()
    }
  }, PREVIEW_STEP_MS)
  return {
    done,
    cancel: () => {
      clearInterval(timer)
      finish()
    },
  }
}

/** The native driver inside the program, the preview driver elsewhere. */
export function runSilentInstall(
  request: InstallRequest,
  onProgress: (progress: InstallProgress) => void,
  deps: RunDeps,
): RunHandle {
  if (!deps.isNativeRuntime()) return simulateInstallProgress(request, onProgress)
  return nativeRun(request, onProgress, deps.invoke)
}

/** The text of an error: an error's message, a text itself, else empty. */
export function errorTextOf(error: unknown): string {
  if (error instanceof Error) return error.message
  return typeof error === 'string' ? error : ''
}

/** The code of an error: its text up to the first ": ". */
export function errorCodeOf(error: unknown): string {
  const text = errorTextOf(error)
  const cut = text.indexOf(': ')
  return cut === -1 ? text : text.slice(0, cut)
}

export type ErrorForm = 'install' | 'launch'

/** The sentence shown for an error of the installer shell, in the page's locale. */
export function installErrorText(error: unknown, locale: AppLocale, texts: InstallerTexts, form: ErrorForm = 'install'): string {
  const code = errorCodeOf(error)
  if (code === 'APP_EXIT_TIMEOUT' || code === 'APP_EXIT_FAILED') return texts.exitAppFailed
  const table: InstallErrorTexts = INSTALL_ERROR_TEXTS[locale]
  const known = Object.prototype.hasOwnProperty.call(table, code)
  const text = known ? table[code as InstallErrorCode] : table.UNKNOWN_ERROR
  if (code === 'INSTALL_FILE_REPLACE_FAILED') return text
  const frame = form === 'launch' ? texts.launchFailed : texts.installationFailed
  // A function replacement takes the text literally ("$&" and the like stay as they are).
  return frame.replace('{message}', () => text)
}
