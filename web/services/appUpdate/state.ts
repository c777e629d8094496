// The update flow's one state record, one per window: the update it keeps
// for a later install, the assets host that names the manifest, the silent
// schedule's timers and what it announced. Each step of the flow is a plain
// function over this record.

import type { UpdateMetadata } from '../../shell/commands/update'

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' }

export interface UpdateHandle extends UpdateMetadata {
  download(onEvent: (event: DownloadEvent) => void): Promise<number>
  install(): Promise<void>
  /** Lets the native side drop the update and its downloaded package (up to 512 MiB). */
  close(): Promise<void>
}

export type UpdateCheckResult =
  | { kind: 'disabled' }
  | { kind: 'none'; currentVersion: string }
  | { kind: 'available'; currentVersion: string; update: UpdateHandle }
  | { kind: 'error'; message: string }

export interface InstallProgress {
  sessionId: string
  phase: 'downloading' | 'installing'
  percent: number | null
}

export type Unlisten = () => void

export interface AppUpdateDeps {
  enabled(): boolean
  windowLabel(): string
  invoke<T>(command: string, args?: Record<string, unknown>): Promise<T>
  /** A progress channel for a command argument. */
  channel<T>(onMessage: (message: T) => void): unknown
  listen<T>(event: string, handler: (payload: T) => void): Promise<Unlisten>
  emit(event: string, payload: unknown): Promise<void>
  fetch(url: string, init: RequestInit): Promise<Response>
  now(): number
  setTimeout(task: () => void, ms: number): unknown
  clearTimeout(timer: unknown): void
  setInterval(task: () => void, ms: number): unknown
  clearInterval(timer: unknown): void
  networkStatus(): string
  watchNetwork(onChange: (status: string) => void): Unlisten
  locale(): string
  translate(key: string, values?: Record<string, unknown>): string
  /** The text `update_notes_empty` in a locale, or the current one when it has none. */
  emptyNotesText(locale: string): string
  isIgnoredAssetsHost(host: string): boolean
  logDiagnostic(event: string, fields: Record<string, unknown>, level: 'info' | 'warn' | 'error'): void
  reasonCode(error: unknown): string
  reportAlert(key: string): void
  /** Analytics flush and the pet page's saves before the program ends. */
  prepareForExit(): Promise<void>
  randomUuid(): string | null
}

export interface AppUpdateState {
  readonly deps: AppUpdateDeps
  cachedUpdate: UpdateHandle | null
  sessionSequence: number
  /** Without a trailing slash; '' until the first usable host arrives. */
  assetsHost: string
  delayTimer: unknown
  interval: unknown
  stopNetworkWatch: Unlisten | null
  /** Moves on with every schedule, so a scope's cleanup stops its own schedule only. */
  scheduleGeneration: number
  lastSilentNotifiedVersion: string | null
  silentCheckRunning: boolean
}

export function createAppUpdateState(deps: AppUpdateDeps): AppUpdateState {
  return {
    deps,
    cachedUpdate: null,
    sessionSequence: 0,
    assetsHost: '',
    delayTimer: null,
    interval: null,
    stopNetworkWatch: null,
    scheduleGeneration: 0,
    lastSilentNotifiedVersion: null,
    silentCheckRunning: false,
  }
}

export function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message
  return typeof error === 'string' ? error : String(error)
}
