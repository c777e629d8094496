// Moving the pet window to the next monitor in stages agreed with the pet
// page: snapshot the placement, move the window, wait for the new viewport,
// lay the pet out, bring the other windows along, announce it. Each wait ends
// by a timeout (a warning, not a failure); one switch runs at a time.

import { reportAlert as countAlert } from '../../services/alertReport'
import { logDiagnostic as writeDiagnostic } from '../../services/diagnosticLog'
import { getBridge, type Bridge, type BridgeWindow, type Monitor, type UnlistenFn } from '../../shell/bridge'
import { mainWindowCommands } from '../../shell/commands/mainWindow'
import { windowCommands } from '../../shell/commands/windows'
import { DISPLAY_SWITCHED_EVENT, type DisplaySwitchedPayload } from '../../shell/settingsBroadcast'
import { MAIN_WINDOW_LABEL } from '../../shell/windowTitle'
import { displayFingerprint, listDisplaysPrimaryFirst } from './displayList'

export const PREPARE_REQUEST_EVENT = 'plim-main-monitor-switch-prepare-request'
export const PREPARE_DONE_EVENT = 'plim-main-monitor-switch-prepare-done'
export const LAYOUT_REQUEST_EVENT = 'plim-main-monitor-switch-layout-request'
export const LAYOUT_DONE_EVENT = 'plim-main-monitor-switch-layout-done'

export const SWITCH_ANSWER_TIMEOUT_MS = 1800
export const VIEWPORT_TIMEOUT_MS = 1500
export const VIEWPORT_POLL_MS = 16
export const VIEWPORT_TOLERANCE_PX = 2
export const MONITOR_RECHECK_MS = 300

export interface MonitorSwitchPrepareRequest {
  requestId: string
  sourceFingerprint: string | null
  targetFingerprint: string
}

export interface MonitorSwitchLayoutRequest {
  requestId: string
  targetFingerprint: string
  targetWidth: number
  targetHeight: number
}

export interface DisplaySwitchDeps {
  bridge: Bridge
  logDiagnostic(area: string, event: string, fields: Record<string, unknown>, level?: 'info' | 'warn' | 'error'): unknown
  reportAlert(key: string): void
  now(): number
  sleep(ms: number): Promise<void>
  random(): number
}

const defaultDeps = (): DisplaySwitchDeps => ({
  bridge: getBridge(),
  logDiagnostic: (area, event, fields, level) => writeDiagnostic(area, event, fields as Parameters<typeof writeDiagnostic>[2], level),
  reportAlert: countAlert,
  now: Date.now,
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  random: Math.random,
})

const nonEmpty = (v: unknown): v is string => typeof v === 'string' && v !== ''
const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null

/** A well-formed prepare request, or null. */
export function readPrepareRequest(raw: unknown): MonitorSwitchPrepareRequest | null {
  if (!isRecord(raw) || !nonEmpty(raw.requestId) || !nonEmpty(raw.targetFingerprint)) return null
  const source = raw.sourceFingerprint
  if (source !== null && typeof source !== 'string') return null
  return { requestId: raw.requestId, sourceFingerprint: source, targetFingerprint: raw.targetFingerprint }
}

/** A well-formed layout request (sizes read as numbers), or null. */
export function readLayoutRequest(raw: unknown): MonitorSwitchLayoutRequest | null {
  if (!isRecord(raw) || !nonEmpty(raw.requestId) || !nonEmpty(raw.targetFingerprint)) return null
  const width = Number(raw.targetWidth)
  const height = Number(raw.targetHeight)
  if (!Number.isFinite(width) || !Number.isFinite(height)) return null
  return { requestId: raw.requestId, targetFingerprint: raw.targetFingerprint, targetWidth: width, targetHeight: height }
}

export const listenMainMonitorSwitchPrepare = (handler: (request: MonitorSwitchPrepareRequest) => void, bridge: Bridge = getBridge()) =>
  bridge.listen<unknown>(PREPARE_REQUEST_EVENT, (e) => {
    const request = readPrepareRequest(e.payload)
    if (request) handler(request)
  })
export const answerMainMonitorSwitchPrepare = (requestId: string, bridge: Bridge = getBridge()) => bridge.emit(PREPARE_DONE_EVENT, { requestId })
export const listenMainMonitorSwitchLayout = (handler: (request: MonitorSwitchLayoutRequest) => void, bridge: Bridge = getBridge()) =>
  bridge.listen<unknown>(LAYOUT_REQUEST_EVENT, (e) => {
    const request = readLayoutRequest(e.payload)
    if (request) handler(request)
  })
export const answerMainMonitorSwitchLayout = (requestId: string, bridge: Bridge = getBridge()) => bridge.emit(LAYOUT_DONE_EVENT, { requestId })

/** The monitor under the window's centre, else under its top-left corner; null on any failure. */
async function monitorOfWindow(bridge: Bridge, win: BridgeWindow): Promise<Monitor | null> {
  try {
    const [position, size] = await Promise.all([win.outerPosition(), win.outerSize()])
    const centre = await bridge.monitorFromPoint(position.x + Math.floor(size.width / 2), position.y + Math.floor(size.height / 2))
    return centre ?? (await bridge.monitorFromPoint(position.x, position.y))
  } catch {
    return null
  }
}

async function findMainWindow(bridge: Bridge): Promise<BridgeWindow | null> {
  try {
    return (await bridge.getAllWindows()).find((w) => w.label === MAIN_WINDOW_LABEL) ?? null
  } catch {
    return null
  }
}

/** The 1-based place in the list of the monitor under the pet window; 1 when it cannot be told. */
export async function currentDisplayNumber(list: readonly Monitor[], bridge: Bridge = getBridge()): Promise<number> {
  try {
    const win = await findMainWindow(bridge)
    const monitor = win ? await monitorOfWindow(bridge, win) : null
    if (!monitor) return 1
    const at = list.findIndex((m) => displayFingerprint(m) === displayFingerprint(monitor))
    return at < 0 ? 1 : at + 1
  } catch {
    return 1
  }
}

const boundsText = (x: number, y: number, w: number, h: number) => `${Math.round(x)},${Math.round(y)},${Math.round(w)}x${Math.round(h)}`
const monitorBounds = (m: Monitor) => boundsText(m.position.x, m.position.y, m.size.width, m.size.height)

async function windowBounds(win: BridgeWindow): Promise<string | null> {
  try {
    const [p, s] = await Promise.all([win.outerPosition(), win.outerSize()])
    return boundsText(p.x, p.y, s.width, s.height)
  } catch {
    return null
  }
}

/** Emits `request` and waits for the done event of the same id; false on timeout. */
async function requestAndWait(deps: DisplaySwitchDeps, requestEvent: string, doneEvent: string, payload: { requestId: string }): Promise<boolean> {
  let settle: (ok: boolean) => void = () => {}
  const answered = new Promise<boolean>((resolve) => (settle = resolve))
  const stop: UnlistenFn = await deps.bridge.listen<unknown>(doneEvent, (e) => {
    if (isRecord(e.payload) && e.payload.requestId === payload.requestId) settle(true)
  })
  try {
    await deps.bridge.emit(requestEvent, payload)
    return await Promise.race([answered, deps.sleep(SWITCH_ANSWER_TIMEOUT_MS).then(() => false)])
  } finally {
    stop()
  }
}

async function waitForViewport(deps: DisplaySwitchDeps, win: BridgeWindow, target: Monitor): Promise<boolean> {
  const start = deps.now()
  for (;;) {
    try {
      const size = await win.innerSize()
      if (Math.abs(size.width - target.size.width) <= VIEWPORT_TOLERANCE_PX && Math.abs(size.height - target.size.height) <= VIEWPORT_TOLERANCE_PX)
        return true
    } catch {
      // Measured again on the next poll.
    }
    if (deps.now() - start >= VIEWPORT_TIMEOUT_MS) return false
    await deps.sleep(VIEWPORT_POLL_MS)
  }
}

async function monitorWithin(deps: DisplaySwitchDeps, win: BridgeWindow, ms: number): Promise<Monitor | null> {
  return Promise.race([monitorOfWindow(deps.bridge, win), deps.sleep(ms).then(() => null)])
}

async function runSwitch(deps: DisplaySwitchDeps): Promise<boolean> {
  const { bridge } = deps
  const requestId = `${deps.now()}-${deps.random().toString(36).replace(/^0\./, '')}`
  const warn = (stage: string, reason: string, line: string) => {
    console.warn(line)
    void deps.logDiagnostic('DISPLAY', 'switch_warning', { request_id: requestId, stage, reason }, 'warn')
  }
  let stage = 'resolve_displays'
  let nativeStarted = false
  let summary: Record<string, unknown> | null = null
  try {
    const win = await findMainWindow(bridge)
    if (!win) {
      void deps.logDiagnostic('DISPLAY', 'switch_skipped', { request_id: requestId, reason: 'main_window_missing' }, 'warn')
      return false
    }
    const list = await listDisplaysPrimaryFirst(bridge)
    if (list.length < 2) {
      void deps.logDiagnostic('DISPLAY', 'switch_skipped', { request_id: requestId, reason: 'no_alternative_display', count: list.length }, 'warn')
      return false
    }
    const current = await monitorOfWindow(bridge, win)
    const found = current ? list.findIndex((m) => displayFingerprint(m) === displayFingerprint(current)) : -1
    const from = Math.max(0, found)
    const targetIndex = (from + 1) % list.length
    const target = list[targetIndex]!
    const sourceFingerprint = current ? displayFingerprint(current) : null
    const targetFingerprint = displayFingerprint(target)
    void deps.logDiagnostic(
      'DISPLAY',
      'switch_start',
      {
        request_id: requestId,
        from: found < 0 ? null : found + 1,
        to: targetIndex + 1,
        window_before_px: await windowBounds(win),
        target_device_name: target.name,
        target_bounds_px: monitorBounds(target),
        target_scale: target.scaleFactor,
      },
      'info',
    )

    stage = 'prepare'
    const prepared = await requestAndWait(deps, PREPARE_REQUEST_EVENT, PREPARE_DONE_EVENT, { requestId, sourceFingerprint, targetFingerprint } as MonitorSwitchPrepareRequest)
    if (!prepared) warn('prepare', 'timeout', '[switch-display] main placement snapshot timed out')

    stage = 'move_window'
    const { x, y } = target.position
    const { width, height } = target.size
    await mainWindowCommands.setMainWindowMonitorBounds({ payload: { x, y, width, height } }, bridge)
    nativeStarted = true

    stage = 'wait_viewport'
    const viewport = await waitForViewport(deps, win, target)
    if (!viewport) warn('wait_viewport', 'timeout', '[switch-display] target viewport did not settle before timeout')

    stage = 'layout'
    const scale = target.scaleFactor || 1
    const laidOut = await requestAndWait(deps, LAYOUT_REQUEST_EVENT, LAYOUT_DONE_EVENT, {
      requestId,
      targetFingerprint,
      targetWidth: width / scale,
      targetHeight: height / scale,
    } as MonitorSwitchLayoutRequest)
    if (!laidOut) warn('layout', 'timeout', '[switch-display] main layout confirmation timed out')

    stage = 'sync_aux_windows'
    let auxSynced = true
    try {
      await windowCommands.syncAuxWindowsToMainMonitor(bridge)
    } catch {
      auxSynced = false
      warn('sync_aux_windows', 'command_failed', '[switch-display] sync aux windows failed')
    }

    stage = 'notify'
    await bridge.emit(DISPLAY_SWITCHED_EVENT, { fromFingerprint: sourceFingerprint, toFingerprint: targetFingerprint } satisfies DisplaySwitchedPayload)

    const after = await monitorWithin(deps, win, MONITOR_RECHECK_MS)
    const afterIndex = after ? list.findIndex((m) => displayFingerprint(m) === displayFingerprint(after)) : -1
    summary = {
      current: afterIndex < 0 ? null : afterIndex + 1,
      target: targetIndex + 1,
      window_after_px: await windowBounds(win),
      prepare_confirmed: prepared,
      viewport_confirmed: viewport,
      layout_confirmed: laidOut,
      aux_synced: auxSynced,
      target_confirmed: after ? displayFingerprint(after) === targetFingerprint : null,
    }
    return true
  } catch (error) {
    void deps.logDiagnostic('DISPLAY', 'switch_failed', { request_id: requestId, stage, reason: 'operation_failed' }, 'error')
    console.error('切换显示器失败:', error)
    deps.reportAlert('desktop:display_switch_failed')
    return false
  } finally {
    if (nativeStarted) {
      let inputRestored = true
      try {
        await mainWindowCommands.finishMainWindowMonitorSwitch(bridge)
      } catch {
        inputRestored = false
        warn('restore_input', 'command_failed', '[switch-display] finish native switch failed')
      }
      if (summary) {
        const confirmed = ['prepare_confirmed', 'viewport_confirmed', 'layout_confirmed', 'aux_synced', 'target_confirmed'].every((k) => summary![k] === true)
        const ok = confirmed && inputRestored
        void deps.logDiagnostic(
          'DISPLAY',
          'switch_complete',
          { request_id: requestId, ...summary, input_restored: inputRestored, status: ok ? 'ok' : 'unconfirmed_or_partial' },
          ok ? 'info' : 'warn',
        )
      }
    }
  }
}

let running: Promise<boolean> | null = null

/** Moves the pet to the next monitor; a call during a running switch gets that switch's result. */
export function switchDisplayMonitor(deps: Partial<DisplaySwitchDeps> = {}): Promise<boolean> {
  if (running) return running
  const run = runSwitch({ ...defaultDeps(), ...deps }).finally(() => {
    if (running === run) running = null
  })
  running = run
  return run
}
