// The page side of the forced update, one instance per window: finds a newer
// release through the manifest the assets host names, announces it to the
// native side, runs the pet window's silent schedule, and downloads and
// installs in the window `main` (other windows relay their request to it).

import {
  calcDownloadPercent,
  compareSemver,
  resolveInstallerUrl,
  resolveNotesForLocale,
  resolveRequiresManualDownload,
} from './appUpdateRules'
import { fetchTextWithin } from '../shell/limitedFetch'
import { updateCommands, type AppUpdateAvailableDetail, type UpdateMetadata } from '../shell/commands/update'

export type { AppUpdateAvailableDetail, UpdateMetadata }

export const UPDATER_LATEST_HOST_FILE_NAME = 'latest-global_host.json'
export const SILENT_CHECK_INTERVAL_MS = 1_800_000
export const INSTALL_RELAY_LIMIT_MS = 600_000
/** Every fetch of this module gives up after this long, body included. */
export const UPDATE_FETCH_TIMEOUT_MS = 10_000
/** The location file and the manifest are small: a longer body is refused. */
export const UPDATE_FETCH_MAX_BYTES = 1024 * 1024
export const APP_UPDATE_INSTALL_REQUEST_EVENT = 'plim-app-update-install-request'
export const APP_UPDATE_INSTALL_PROGRESS_EVENT = 'plim-app-update-install-progress'
export const APP_UPDATE_INSTALL_FAILED_EVENT = 'plim-app-update-install-failed'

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

type Unlisten = () => void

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

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message
  return typeof error === 'string' ? error : String(error)
}

export function createAppUpdateFlow(deps: AppUpdateDeps) {
  let cachedUpdate: UpdateHandle | null = null
  let sessionSequence = 0
  let assetsHost = ''
  let delayTimer: unknown = null
  let interval: unknown = null
  let stopNetworkWatch: Unlisten | null = null
  let lastSilentNotifiedVersion: string | null = null
  let silentCheckRunning = false

  /** The reply of `url` with its whole body, read inside the time limit and the size cap. */
  function fetchWithLimit(url: string, what: string) {
    return fetchTextWithin((address, init) => deps.fetch(address, init), url, {
      timeoutMs: UPDATE_FETCH_TIMEOUT_MS,
      maxBytes: UPDATE_FETCH_MAX_BYTES,
      what,
      setTimeout: deps.setTimeout,
      clearTimeout: deps.clearTimeout,
    })
  }

  async function closeResource(rid: number): Promise<void> {
    try {
      await deps.invoke('plugin:resources|close', { rid })
    } catch (error) {
      deps.logDiagnostic('resource_close_failed', { reason_code: deps.reasonCode(error) }, 'warn')
    }
  }

  function wrap(metadata: UpdateMetadata): UpdateHandle {
    let bytesRid: number | null = null
    let closed = false
    return {
      ...metadata,
      async download(onEvent) {
        const onEventChannel = deps.channel<DownloadEvent>(onEvent)
        const previous = bytesRid
        bytesRid = await deps.invoke<number>('plugin:updater|download', { rid: metadata.rid, onEvent: onEventChannel })
        if (previous !== null) await closeResource(previous)
        return bytesRid
      },
      async install() {
        if (bytesRid === null) throw new Error('the update has not been downloaded')
        await deps.invoke('plugin:updater|install', { updateRid: metadata.rid, bytesRid })
      },
      async close() {
        if (closed) return
        closed = true
        const bytes = bytesRid
        bytesRid = null
        if (bytes !== null) await closeResource(bytes)
        await closeResource(metadata.rid)
      },
    }
  }

  /** The update this window keeps for a later install; the one it replaces is closed. */
  function keepUpdate(next: UpdateHandle | null): void {
    const previous = cachedUpdate
    cachedUpdate = next
    if (previous !== null && previous !== next) void previous.close()
  }

  /** An install attempt takes the kept update out of the window's keeping, so no check closes it meanwhile. */
  function takeUpdate(handle: UpdateHandle): UpdateHandle {
    if (cachedUpdate === handle) cachedUpdate = null
    return handle
  }

  function setUpdaterAssetsHost(host: string, options: { triggerSilentCheck?: boolean } = {}): void {
    const normalized = host.trim().replace(/\/+$/, '')
    if (normalized === '' || deps.isIgnoredAssetsHost(normalized)) return
    const changed = normalized !== assetsHost
    assetsHost = normalized
    if (changed && options.triggerSilentCheck !== false && deps.enabled() && deps.networkStatus() === 'online')
      void runSilentAppUpdateCheck()
  }

  async function resolveUpdaterLatestJsonUrl(): Promise<string | null> {
    if (assetsHost === '') return null
    const base = `${assetsHost}/app/json-host/${UPDATER_LATEST_HOST_FILE_NAME}`
    let locationUrl: string
    try {
      const url = new URL(base)
      url.searchParams.set('v', String(deps.now()))
      locationUrl = url.href
    } catch {
      locationUrl = `${base}${base.includes('?') ? '&' : '?'}v=${deps.now()}`
    }
    const response = await fetchWithLimit(locationUrl, 'updater host')
    if (!response.ok) throw new Error(`updater host HTTP ${response.status}`)
    let body: unknown
    try {
      body = JSON.parse(response.text)
    } catch {
      throw new Error('invalid updater host json')
    }
    if (typeof body !== 'object' || body === null || Array.isArray(body)) throw new Error('invalid updater host json')
    const raw = (body as Record<string, unknown>).url
    const url = typeof raw === 'string' ? raw.trim() : ''
    if (url === '' || !(url.startsWith('https://') || url.startsWith('http://'))) throw new Error('updater host missing url')
    return url
  }

  async function fetchUpdaterManifest(): Promise<unknown> {
    try {
      const url = await resolveUpdaterLatestJsonUrl()
      if (url === null) return null
      const response = await fetchWithLimit(url, 'manifest')
      if (!response.ok) {
        deps.logDiagnostic('manifest_load_failed', { stage: 'http', http_status: response.status }, 'warn')
        return null
      }
      return JSON.parse(response.text)
    } catch (error) {
      deps.reportAlert('update:manifest_load_failed')
      deps.logDiagnostic('manifest_load_failed', { stage: 'fetch_or_parse', reason_code: deps.reasonCode(error) }, 'warn')
      return null
    }
  }

  async function checkForAppUpdate(options: { interactive?: boolean } = {}): Promise<UpdateCheckResult> {
    if (!deps.enabled()) return { kind: 'disabled' }
    const interactive = options.interactive === true
    try {
      const currentVersion = await deps.invoke<string>('plugin:app|version')
      const endpoint = await resolveUpdaterLatestJsonUrl()
      if (endpoint === null) {
        keepUpdate(null)
        return interactive
          ? { kind: 'error', message: deps.translate('update_source_not_ready') }
          : { kind: 'none', currentVersion }
      }
      const metadata = await updateCommands.checkAppUpdate({ endpoint }, deps)
      if (metadata === null) {
        keepUpdate(null)
        return { kind: 'none', currentVersion }
      }
      const update = wrap(metadata)
      keepUpdate(update)
      return { kind: 'available', currentVersion, update }
    } catch (error) {
      keepUpdate(null)
      deps.logDiagnostic(
        'check_failed',
        { stage: 'check', reason_code: deps.reasonCode(error), fallback: interactive ? 'report_error' : 'treat_as_latest' },
        'warn',
      )
      if (interactive) return { kind: 'error', message: messageOf(error) }
      try {
        return { kind: 'none', currentVersion: await deps.invoke<string>('plugin:app|version') }
      } catch {
        return { kind: 'error', message: messageOf(error) }
      }
    }
  }

  function resolveLocalizedUpdateNotes(notes: unknown, locale: string = deps.locale()): string {
    return resolveNotesForLocale(notes, locale, deps.emptyNotesText(locale))
  }

  function formatUpdateNotes(update: UpdateMetadata): string {
    const raw = update.rawJson as Record<string, unknown> | null
    const notes = raw && typeof raw === 'object' && raw.notes !== undefined && raw.notes !== null ? raw.notes : update.body
    return resolveLocalizedUpdateNotes(notes)
  }

  async function buildAppUpdateAvailableDetail(input: {
    currentVersion: string
    newVersion: string
    notes: unknown
    notesByLocale?: Record<string, string>
    update?: UpdateMetadata
  }): Promise<AppUpdateAvailableDetail> {
    const raw = input.update?.rawJson
    const manifest =
      raw && typeof raw === 'object' && !Array.isArray(raw) ? (raw as Record<string, unknown>) : await fetchUpdaterManifest()
    const manifestNotes = (manifest as Record<string, unknown> | null)?.notes
    const byLocale =
      input.notesByLocale ??
      (manifestNotes && typeof manifestNotes === 'object' && !Array.isArray(manifestNotes)
        ? (manifestNotes as Record<string, string>)
        : undefined)
    const detail: AppUpdateAvailableDetail = {
      currentVersion: input.currentVersion,
      newVersion: input.newVersion,
      notes: resolveLocalizedUpdateNotes(byLocale ?? manifestNotes ?? input.notes),
      installerUrl: resolveInstallerUrl(manifest),
      requiresManualDownload: resolveRequiresManualDownload(input.currentVersion, manifest),
    }
    if (byLocale) detail.notesByLocale = byLocale
    return detail
  }

  async function notifyAppUpdateAvailable(detail: AppUpdateAvailableDetail): Promise<void> {
    try {
      await updateCommands.openUpdateWindow({ detail }, deps)
    } catch (error) {
      deps.logDiagnostic('window_open_failed', { version: detail.newVersion, reason_code: deps.reasonCode(error) }, 'error')
      throw error
    }
  }

  async function runSilentAppUpdateCheck(): Promise<void> {
    if (silentCheckRunning) return
    silentCheckRunning = true
    try {
      const result = await checkForAppUpdate()
      if (result.kind !== 'available' || result.update.version === lastSilentNotifiedVersion) return
      const detail = await buildAppUpdateAvailableDetail({
        currentVersion: result.currentVersion,
        newVersion: result.update.version,
        notes: formatUpdateNotes(result.update),
        update: result.update,
      })
      await notifyAppUpdateAvailable(detail)
      lastSilentNotifiedVersion = result.update.version
    } catch (error) {
      console.warn('[updater] 静默检查更新失败:', error)
      deps.logDiagnostic('silent_check_failed', { reason_code: deps.reasonCode(error) }, 'warn')
    } finally {
      silentCheckRunning = false
    }
  }

  function stopSilentAppUpdateCheck(): void {
    if (delayTimer !== null) deps.clearTimeout(delayTimer)
    if (interval !== null) deps.clearInterval(interval)
    stopNetworkWatch?.()
    delayTimer = interval = stopNetworkWatch = null
  }

  function scheduleSilentAppUpdateCheck(firstDelayMs = 5000): void {
    if (!deps.enabled()) return
    stopSilentAppUpdateCheck()
    const whenOnline = () => {
      if (deps.networkStatus() === 'online') void runSilentAppUpdateCheck()
    }
    delayTimer = deps.setTimeout(() => {
      delayTimer = null
      whenOnline()
      interval = deps.setInterval(whenOnline, SILENT_CHECK_INTERVAL_MS)
    }, firstDelayMs)
    let last = deps.networkStatus()
    stopNetworkWatch = deps.watchNetwork((status) => {
      const before = last
      last = status
      if (status === 'online' && before !== 'online') void runSilentAppUpdateCheck()
    })
  }

  function newSessionId(): string {
    const uuid = deps.randomUuid()
    if (uuid) return uuid
    sessionSequence += 1
    return `${deps.now()}-${sessionSequence}`
  }

  function failureOfCheck(result: UpdateCheckResult): string {
    if (result.kind === 'none') return deps.translate('setting_version_latest', { version: result.currentVersion })
    if (result.kind === 'disabled') return deps.translate('setting_version_disabled')
    if (result.kind === 'error') return result.message || deps.translate('setting_version_check_failed')
    return ''
  }

  async function downloadAndInstallAppUpdate(
    handle?: UpdateHandle | null,
    onProgress: (progress: InstallProgress) => void = () => {},
    sessionId: string = newSessionId(),
  ): Promise<void> {
    let update = handle ?? cachedUpdate
    if (!update) {
      // The user asked for the install: a check that fails is reported as the failure it is.
      const result = await checkForAppUpdate({ interactive: true })
      if (result.kind !== 'available') throw new Error(failureOfCheck(result))
      update = result.update
    }
    const attempt = takeUpdate(update)
    try {
      await downloadThenInstall(attempt, onProgress, sessionId)
    } catch (error) {
      // What a failed attempt downloaded goes with it; a retry checks the release anew.
      await attempt.close()
      throw error
    }
  }

  async function downloadThenInstall(
    update: UpdateHandle,
    onProgress: (progress: InstallProgress) => void,
    sessionId: string,
  ): Promise<void> {
    onProgress({ sessionId, phase: 'downloading', percent: 0 })
    let total: number | null = null
    let received = 0
    await update.download((event) => {
      if (event.event === 'Started') {
        total = event.data.contentLength
        received = 0
        onProgress({ sessionId, phase: 'downloading', percent: calcDownloadPercent(0, total) })
      } else if (event.event === 'Progress') {
        received += event.data.chunkLength
        onProgress({ sessionId, phase: 'downloading', percent: calcDownloadPercent(received, total) })
      } else {
        onProgress({ sessionId, phase: 'installing', percent: null })
      }
    })
    await deps.prepareForExit()
    await update.install()
  }

  function requestAppUpdateInstall(onProgress: (progress: InstallProgress) => void = () => {}): Promise<void> {
    const sessionId = newSessionId()
    if (cachedUpdate) return downloadAndInstallAppUpdate(cachedUpdate, onProgress, sessionId)
    if (deps.windowLabel() === 'main' || !deps.enabled()) return downloadAndInstallAppUpdate(null, onProgress, sessionId)
    return new Promise<void>((_resolve, reject) => {
      const unlisteners: Unlisten[] = []
      let settled = false
      let timer: unknown = null
      const failWith = (message: string) => {
        if (settled) return
        settled = true
        if (timer !== null) deps.clearTimeout(timer)
        unlisteners.forEach((stop) => stop())
        reject(new Error(message))
      }
      const start = async () => {
        unlisteners.push(
          await deps.listen<InstallProgress>(APP_UPDATE_INSTALL_PROGRESS_EVENT, (payload) => {
            if (!settled && payload?.sessionId === sessionId) onProgress(payload)
          }),
        )
        unlisteners.push(
          await deps.listen<{ sessionId: string; message?: string }>(APP_UPDATE_INSTALL_FAILED_EVENT, (payload) => {
            if (payload?.sessionId === sessionId) failWith(payload.message || deps.translate('update_failed_retry'))
          }),
        )
        if (settled) return unlisteners.forEach((stop) => stop())
        await deps.emit(APP_UPDATE_INSTALL_REQUEST_EVENT, { sessionId })
        timer = deps.setTimeout(() => failWith(deps.translate('update_install_timeout')), INSTALL_RELAY_LIMIT_MS)
      }
      start().catch((error: unknown) => failWith(messageOf(error)))
    })
  }

  async function bindMainWindowAppUpdateInstaller(): Promise<Unlisten> {
    if (deps.windowLabel() !== 'main') return () => {}
    let running = false
    return deps.listen<{ sessionId?: string }>(APP_UPDATE_INSTALL_REQUEST_EVENT, (payload) => {
      if (running) return
      running = true
      const sessionId = payload?.sessionId || newSessionId()
      downloadAndInstallAppUpdate(null, (progress) => void deps.emit(APP_UPDATE_INSTALL_PROGRESS_EVENT, progress), sessionId)
        .catch((error: unknown) => {
          console.error('[updater] main 安装失败:', error)
          deps.reportAlert('update:install_failed')
          deps.logDiagnostic('install_failed', { stage: 'download_or_install', reason_code: deps.reasonCode(error) }, 'error')
          void deps.emit(APP_UPDATE_INSTALL_FAILED_EVENT, { sessionId, message: messageOf(error) })
        })
        .finally(() => {
          running = false
        })
    })
  }

  return {
    setUpdaterAssetsHost,
    resolveUpdaterLatestJsonUrl,
    fetchUpdaterManifest,
    checkForAppUpdate,
    resolveLocalizedUpdateNotes,
    formatUpdateNotes,
    buildAppUpdateAvailableDetail,
    notifyAppUpdateAvailable,
    runSilentAppUpdateCheck,
    scheduleSilentAppUpdateCheck,
    stopSilentAppUpdateCheck,
    downloadAndInstallAppUpdate,
    requestAppUpdateInstall,
    bindMainWindowAppUpdateInstaller,
    compareSemver,
    hasCachedUpdate: () => cachedUpdate !== null,
  }
}

export type AppUpdateFlow = ReturnType<typeof createAppUpdateFlow>
