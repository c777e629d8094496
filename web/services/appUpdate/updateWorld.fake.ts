// The update flow's tests' world: a native side that answers the version,
// the check, the download and the install and records every command, a bus
// and a network the test drives, and a manifest host.

import { afterEach, beforeEach, vi } from 'vitest'
import { updateCommands } from '../../shell/commands/update'
import type { AppUpdateDeps, DownloadEvent } from './state'

export const MANIFEST_URL = 'https://updates.example/update/latest.json'
export const MANIFEST = {
  version: '1.0.5',
  notes: { en: 'Better pets', zh: '更好的宠物' },
  platforms: { 'windows-x86_64': { url: 'https://dl.example/NoluMoxleSetup.exe', signature: 's' } },
}

export function metadata(version = '1.0.5') {
  return { rid: 7, currentVersion: '1.0.4', version, date: null, body: 'plain notes', rawJson: MANIFEST }
}

export interface Harness {
  deps: AppUpdateDeps
  calls: Array<[string, unknown]>
  emitted: Array<[string, unknown]>
  listeners: Map<string, Array<(payload: unknown) => void>>
  network: { status: string; watchers: Array<(s: string) => void> }
  fetched: string[]
  checkReply: () => unknown
  downloadEvents: DownloadEvent[]
}

export function harness(label = 'main'): Harness {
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
      if (command === updateCommands.checkAppUpdate.command) return h.checkReply() as T
      if (command === updateCommands.openUpdateWindow.command) return true as T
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

export function setNetwork(h: Harness, status: string) {
  h.network.status = status
  h.network.watchers.forEach((w) => w(status))
}

export const commands = (h: Harness) => h.calls.map(([c]) => c)
export const closed = (h: Harness) => h.calls.filter(([c]) => c === 'plugin:resources|close').map(([, a]) => (a as { rid: number }).rid)

/** Check replies with rids 7, 8, ... and downloads with rids 107, 108, ...: every resource is its own. */
export function numberResources(h: Harness) {
  let updates = 6
  let packages = 106
  h.checkReply = () => ({ ...metadata(), rid: ++updates })
  const invoke = h.deps.invoke
  h.deps.invoke = async <T,>(command: string, args?: Record<string, unknown>) => {
    const reply = await invoke<T>(command, args)
    return (command === 'plugin:updater|download' ? ++packages : reply) as T
  }
}

export function fakeTimersPerTest(): void {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())
}
