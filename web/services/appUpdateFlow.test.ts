import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  APP_UPDATE_INSTALL_FAILED_EVENT,
  APP_UPDATE_INSTALL_PROGRESS_EVENT,
  APP_UPDATE_INSTALL_REQUEST_EVENT,
  INSTALL_RELAY_LIMIT_MS,
  SILENT_CHECK_INTERVAL_MS,
  createAppUpdateFlow,
  type AppUpdateDeps,
  type DownloadEvent,
  type InstallProgress,
} from './appUpdateFlow'

const MANIFEST_URL = 'https://updates.example/update/latest.json'
const MANIFEST = {
  version: '1.0.5',
  notes: { en: 'Better pets', zh: '更好的宠物' },
  platforms: { 'windows-x86_64': { url: 'https://dl.example/NoluMoxleSetup.exe', signature: 's' } },
}

function metadata(version = '1.0.5') {
  return { rid: 7, currentVersion: '1.0.4', version, date: null, body: 'plain notes', rawJson: MANIFEST }
}

interface Harness {
  deps: AppUpdateDeps
  calls: Array<[string, unknown]>
  emitted: Array<[string, unknown]>
  listeners: Map<string, Array<(payload: unknown) => void>>
  network: { status: string; watchers: Array<(s: string) => void> }
  fetched: string[]
  checkReply: () => unknown
  downloadEvents: DownloadEvent[]
}

function harness(label = 'main'): Harness {
  const h: Harness = {
    calls: [],
    emitted: [],
    listeners: new Map(),
    network: { status: 'online', watchers: [] },
    fetched: [],
    checkReply: () => metadata(),
    downloadEvents: [{ event: 'Started', data: { contentLength: 200 } }, { event: 'Progress', data: { chunkLength: 100 } }, { event: 'Progress', data: { chunkLength: 100 } }, { event: 'Finished' }],
    deps: undefined as unknown as AppUpdateDeps,
  }
  let channelHandler: ((m: DownloadEvent) => void) | null = null
  h.deps = {
    enabled: () => true,
    windowLabel: () => label,
    async invoke<T>(command: string, args?: Record<string, unknown>) {
      h.calls.push([command, args])
      if (command === 'plugin:app|version') return '1.0.4' as T
      if (command === 'check_app_update') return h.checkReply() as T
      if (command === 'open_update_window') return true as T
      if (command === 'plugin:updater|download') {
        h.downloadEvents.forEach((e) => channelHandler?.(e))
        return 9 as T
      }
      if (command === 'plugin:updater|install') return undefined as T
      if (command === 'plugin:resources|close') return null as T
      throw new Error(`unexpected ${command}`)
    },
    channel<T>(onMessage: (m: T) => void) {
      channelHandler = onMessage as unknown as (m: DownloadEvent) => void
      return 'channel'
    },
    async listen<T>(event: string, handler: (payload: T) => void) {
      const list = h.listeners.get(event) ?? []
      list.push(handler as (p: unknown) => void)
      h.listeners.set(event, list)
      return () => h.listeners.set(event, (h.listeners.get(event) ?? []).filter((x) => x !== handler))
    },
    async emit(event, payload) {
      h.emitted.push([event, payload])
    },
    async fetch(url) {
      h.fetched.push(url)
      if (url.includes('latest-global_host.json')) return new Response(JSON.stringify({ url: ` ${MANIFEST_URL} ` }))
      if (url === MANIFEST_URL) return new Response(JSON.stringify(MANIFEST))
      return new Response('no', { status: 404 })
    },
    now: () => Date.now(),
    setTimeout: (task, ms) => setTimeout(task, ms),
    clearTimeout: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
    setInterval: (task, ms) => setInterval(task, ms),
    clearInterval: (timer) => clearInterval(timer as ReturnType<typeof setInterval>),
    networkStatus: () => h.network.status,
    watchNetwork(onChange) {
      h.network.watchers.push(onChange)
      return () => (h.network.watchers = h.network.watchers.filter((w) => w !== onChange))
    },
    locale: () => 'en',
    translate: (key, values) => (values ? `${key} ${JSON.stringify(values)}` : key),
    emptyNotesText: () => '(no notes)',
    isIgnoredAssetsHost: (host) => host === '__local_role_assets__',
    logDiagnostic: vi.fn(),
    reasonCode: () => 'unknown',
    reportAlert: vi.fn(),
    prepareForExit: async () => {
      h.calls.push(['prepareForExit', undefined])
    },
    randomUuid: () => null,
  }
  return h
}

function setNetwork(h: Harness, status: string) {
  h.network.status = status
  h.network.watchers.forEach((w) => w(status))
}

const commands = (h: Harness) => h.calls.map(([c]) => c)
const closed = (h: Harness) => h.calls.filter(([c]) => c === 'plugin:resources|close').map(([, a]) => (a as { rid: number }).rid)

/** Check replies with rids 7, 8, ... and downloads with rids 107, 108, ...: every resource is its own. */
function numberResources(h: Harness) {
  let updates = 6
  let packages = 106
  h.checkReply = () => ({ ...metadata(), rid: ++updates })
  const invoke = h.deps.invoke
  h.deps.invoke = async <T,>(command: string, args?: Record<string, unknown>) => {
    const reply = await invoke<T>(command, args)
    return (command === 'plugin:updater|download' ? ++packages : reply) as T
  }
}

beforeEach(() => vi.useFakeTimers())
afterEach(() => vi.useRealTimers())

describe('checks', () => {
  it('reports none without an assets host, as an error when interactive', async () => {
    const flow = createAppUpdateFlow(harness().deps)
    expect(await flow.checkForAppUpdate()).toEqual({ kind: 'none', currentVersion: '1.0.4' })
    expect(await flow.checkForAppUpdate({ interactive: true })).toEqual({ kind: 'error', message: 'update_source_not_ready' })
  })

  it('asks check_app_update with the manifest the location file names and keeps the update', async () => {
    const h = harness()
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost(' https://cdn.example// ', { triggerSilentCheck: false })
    const result = await flow.checkForAppUpdate()
    expect(result.kind).toBe('available')
    expect(h.fetched[0]).toMatch(/^https:\/\/cdn\.example\/app\/json-host\/latest-global_host\.json\?v=\d+$/)
    expect(h.calls).toContainEqual(['check_app_update', { endpoint: MANIFEST_URL }])
    expect(flow.hasCachedUpdate()).toBe(true)
  })

  it('a failing location file is a silent none and clears the cached update', async () => {
    const h = harness()
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost('https://cdn.example', { triggerSilentCheck: false })
    await flow.checkForAppUpdate()
    h.deps.fetch = async () => new Response('{"url":"ftp://x"}')
    expect(await flow.checkForAppUpdate()).toEqual({ kind: 'none', currentVersion: '1.0.4' })
    expect(await flow.checkForAppUpdate({ interactive: true })).toEqual({ kind: 'error', message: 'updater host missing url' })
    expect(flow.hasCachedUpdate()).toBe(false)
  })

  /** A reply whose headers arrive and whose body then stalls until the request is aborted. */
  const stalledBody = (init?: RequestInit) =>
    new Response(
      new ReadableStream<Uint8Array>({
        start(controller) {
          controller.enqueue(new TextEncoder().encode('{"url": "https://upd'))
          init?.signal?.addEventListener('abort', () => controller.error(new DOMException('aborted', 'AbortError')))
        },
      }),
    )

  it.each(['location file', 'manifest'])('a %s whose body stalls fails at 10 s, and the next check runs', async (file) => {
    const h = harness()
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost('https://cdn.example', { triggerSilentCheck: false })
    const fetchFile = h.deps.fetch
    h.deps.fetch = async (url, init) => ((file === 'manifest' ? url === MANIFEST_URL : url.includes('latest-global_host.json')) ? stalledBody(init) : fetchFile(url, init))
    let ended = false
    const running = file === 'manifest' ? flow.fetchUpdaterManifest() : flow.checkForAppUpdate({ interactive: true })
    void running.then(() => (ended = true))
    await vi.advanceTimersByTimeAsync(9_000)
    expect(ended).toBe(false)
    await vi.advanceTimersByTimeAsync(1_000)
    expect(ended).toBe(true)
    if (file === 'manifest') expect(await running).toBeNull()
    else expect(await running).toEqual({ kind: 'error', message: expect.stringMatching(/^request timed out after 10000 ms/) })
    h.deps.fetch = fetchFile
    expect((await flow.checkForAppUpdate()).kind).toBe('available')
  })

  it('a location file over 1 MiB is refused', async () => {
    const h = harness()
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost('https://cdn.example', { triggerSilentCheck: false })
    h.deps.fetch = async () => new Response(JSON.stringify({ url: MANIFEST_URL, pad: 'x'.repeat(1024 * 1024) }))
    expect(await flow.checkForAppUpdate({ interactive: true })).toEqual({ kind: 'error', message: 'updater host body over 1048576 bytes' })
  })

  it('builds the detail from the manifest: locale notes, installer address, manual rule', async () => {
    const flow = createAppUpdateFlow(harness().deps)
    const detail = await flow.buildAppUpdateAvailableDetail({
      currentVersion: '1.0.4',
      newVersion: '1.0.5',
      notes: 'x',
      update: metadata(),
    })
    expect(detail).toEqual({
      currentVersion: '1.0.4',
      newVersion: '1.0.5',
      notes: 'Better pets',
      notesByLocale: MANIFEST.notes,
      installerUrl: 'https://dl.example/NoluMoxleSetup.exe',
      requiresManualDownload: false,
    })
  })
})

describe('resources', () => {
  it('closes the update a newer check replaces or no longer offers', async () => {
    const h = harness()
    numberResources(h)
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost('https://cdn.example', { triggerSilentCheck: false })
    await flow.checkForAppUpdate()
    expect(closed(h)).toEqual([])
    await flow.checkForAppUpdate()
    await vi.advanceTimersByTimeAsync(0)
    expect(closed(h)).toEqual([7])
    h.checkReply = () => null
    await flow.checkForAppUpdate()
    await vi.advanceTimersByTimeAsync(0)
    expect(closed(h)).toEqual([7, 8])
  })

  it('each failed install closes its package and its update before it reports, and every retry checks anew', async () => {
    const h = harness()
    numberResources(h)
    const invoke = h.deps.invoke
    h.deps.invoke = async <T,>(command: string, args?: Record<string, unknown>) => {
      if (command === 'plugin:updater|install') {
        h.calls.push([command, args])
        throw new Error('Exec format error')
      }
      return invoke<T>(command, args)
    }
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost('https://cdn.example', { triggerSilentCheck: false })
    for (const attempt of [0, 1, 2]) {
      await expect(flow.requestAppUpdateInstall()).rejects.toThrow('Exec format error')
      expect(closed(h).slice(-2)).toEqual([107 + attempt, 7 + attempt])
    }
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(3)
    expect(closed(h)).toHaveLength(6)
  })

  it('an attempt keeps its update while a check that ends meanwhile replaces the kept one', async () => {
    const h = harness()
    numberResources(h)
    let failDownload: (error: Error) => void = () => {}
    const invoke = h.deps.invoke
    h.deps.invoke = async <T,>(command: string, args?: Record<string, unknown>) => {
      if (command === 'plugin:updater|download') {
        h.calls.push([command, args])
        return new Promise<T>((_resolve, reject) => (failDownload = reject))
      }
      return invoke<T>(command, args)
    }
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost('https://cdn.example', { triggerSilentCheck: false })
    await flow.checkForAppUpdate()
    const attempt = flow.requestAppUpdateInstall()
    const outcome = expect(attempt).rejects.toThrow('no data for 60 s')
    await vi.advanceTimersByTimeAsync(0)
    await flow.checkForAppUpdate()
    await flow.checkForAppUpdate()
    await vi.advanceTimersByTimeAsync(0)
    expect(closed(h)).toEqual([8])
    failDownload(new Error('no data for 60 s'))
    await outcome
    expect(closed(h)).toEqual([8, 7])
    expect(flow.hasCachedUpdate()).toBe(true)
  })
})

describe('silent schedule', () => {
  it('checks after the first delay and every 30 minutes while online, announcing a version once', async () => {
    const h = harness()
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost('https://cdn.example', { triggerSilentCheck: false })
    flow.scheduleSilentAppUpdateCheck(5000)
    await vi.advanceTimersByTimeAsync(4999)
    expect(commands(h)).not.toContain('check_app_update')
    await vi.advanceTimersByTimeAsync(1)
    expect(commands(h).filter((c) => c === 'open_update_window')).toHaveLength(1)
    await vi.advanceTimersByTimeAsync(SILENT_CHECK_INTERVAL_MS)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(2)
    expect(commands(h).filter((c) => c === 'open_update_window')).toHaveLength(1)
    setNetwork(h, 'offline')
    await vi.advanceTimersByTimeAsync(SILENT_CHECK_INTERVAL_MS)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(2)
    setNetwork(h, 'online')
    await vi.advanceTimersByTimeAsync(0)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(3)
    flow.stopSilentAppUpdateCheck()
    await vi.advanceTimersByTimeAsync(SILENT_CHECK_INTERVAL_MS * 3)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(3)
  })

  it('a new assets host checks at once; the same one again does not', async () => {
    const h = harness()
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost('https://cdn.example')
    await vi.advanceTimersByTimeAsync(0)
    flow.setUpdaterAssetsHost('https://cdn.example/')
    await vi.advanceTimersByTimeAsync(0)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(1)
    flow.setUpdaterAssetsHost('__local_role_assets__')
    await vi.advanceTimersByTimeAsync(0)
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(1)
  })
})

describe('install', () => {
  it('downloads with progress, prepares the exit, then installs', async () => {
    const h = harness()
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost('https://cdn.example', { triggerSilentCheck: false })
    const progress: InstallProgress[] = []
    await flow.requestAppUpdateInstall((p) => progress.push(p))
    expect(progress.map((p) => [p.phase, p.percent])).toEqual([
      ['downloading', 0],
      ['downloading', 0],
      ['downloading', 50],
      ['downloading', 100],
      ['installing', null],
    ])
    expect(commands(h).slice(-3)).toEqual(['plugin:updater|download', 'prepareForExit', 'plugin:updater|install'])
    expect(h.calls.at(-1)).toEqual(['plugin:updater|install', { updateRid: 7, bytesRid: 9 }])
  })

  it('a refused download drops the cached update so that the retry checks again', async () => {
    const h = harness()
    const flow = createAppUpdateFlow(h.deps)
    flow.setUpdaterAssetsHost('https://cdn.example', { triggerSilentCheck: false })
    await flow.checkForAppUpdate()
    const invoke = h.deps.invoke
    h.deps.invoke = async <T,>(command: string, args?: Record<string, unknown>) => {
      if (command === 'plugin:updater|download') throw new Error('The signature verification failed')
      return invoke<T>(command, args)
    }
    await expect(flow.requestAppUpdateInstall()).rejects.toThrow('The signature verification failed')
    expect(flow.hasCachedUpdate()).toBe(false)
    h.deps.invoke = invoke
    const checksBefore = commands(h).filter((c) => c === 'check_app_update').length
    await flow.requestAppUpdateInstall()
    expect(commands(h).filter((c) => c === 'check_app_update')).toHaveLength(checksBefore + 1)
  })

  it('another window relays to main and follows its session only; a failure rejects with its message', async () => {
    const h = harness('update')
    const flow = createAppUpdateFlow(h.deps)
    const progress: InstallProgress[] = []
    const request = flow.requestAppUpdateInstall((p) => progress.push(p))
    await vi.advanceTimersByTimeAsync(0)
    const [event, payload] = h.emitted[0]!
    expect(event).toBe(APP_UPDATE_INSTALL_REQUEST_EVENT)
    const sessionId = (payload as { sessionId: string }).sessionId
    h.listeners.get(APP_UPDATE_INSTALL_PROGRESS_EVENT)!.forEach((l) => l({ sessionId: 'other', phase: 'downloading', percent: 5 }))
    h.listeners.get(APP_UPDATE_INSTALL_PROGRESS_EVENT)!.forEach((l) => l({ sessionId, phase: 'downloading', percent: 40 }))
    h.listeners.get(APP_UPDATE_INSTALL_FAILED_EVENT)!.forEach((l) => l({ sessionId, message: '' }))
    await expect(request).rejects.toThrow('update_failed_retry')
    expect(progress).toEqual([{ sessionId, phase: 'downloading', percent: 40 }])
    expect(h.listeners.get(APP_UPDATE_INSTALL_PROGRESS_EVENT)).toHaveLength(0)
  })

  it.each<[string, string | null, string]>([
    ['no manifest address yet', null, 'update_source_not_ready'],
    ['a location file answered with HTTP 500', 'https://cdn.example', 'updater host HTTP 500'],
  ])('a fresh check on the install road with %s fails with its error', async (_case, host, message) => {
    const h = harness()
    const flow = createAppUpdateFlow(h.deps)
    if (host) flow.setUpdaterAssetsHost(host, { triggerSilentCheck: false })
    h.deps.fetch = async () => new Response('{}', { status: 500 })
    await expect(flow.downloadAndInstallAppUpdate()).rejects.toThrow(message)
    expect(commands(h)).not.toContain('plugin:updater|download')
  })

  it('a relayed request without an answer fails after 600 s', async () => {
    const flow = createAppUpdateFlow(harness('panel').deps)
    const request = flow.requestAppUpdateInstall()
    const outcome = expect(request).rejects.toThrow('update_install_timeout')
    await vi.advanceTimersByTimeAsync(INSTALL_RELAY_LIMIT_MS)
    await outcome
  })

  it("main's installer serves one request at a time and reports a failure to the requester", async () => {
    const h = harness('main')
    const flow = createAppUpdateFlow(h.deps)
    h.deps.invoke = async <T,>(command: string) => {
      h.calls.push([command, undefined])
      if (command === 'plugin:app|version') return '1.0.4' as T
      throw new Error('boom')
    }
    await flow.bindMainWindowAppUpdateInstaller()
    flow.setUpdaterAssetsHost('https://cdn.example', { triggerSilentCheck: false })
    const listener = h.listeners.get(APP_UPDATE_INSTALL_REQUEST_EVENT)![0]!
    listener({ sessionId: 's1' })
    listener({ sessionId: 's2' })
    await vi.advanceTimersByTimeAsync(0)
    expect(h.emitted.filter(([e]) => e === APP_UPDATE_INSTALL_FAILED_EVENT)).toEqual([
      // On the install road a failed check is the error it is, not "nothing newer".
      [APP_UPDATE_INSTALL_FAILED_EVENT, { sessionId: 's1', message: 'boom' }],
    ])
  })
})
