// The framework's bridge for page tests in Chromium. Each page gets a fake
// `window.__NOLU_IPC__` at document creation; pages of one browser context
// share the event bus through a BroadcastChannel, and every call is answered
// on the test side by a FakeBus (command handlers, permission hook, call log),
// reached through a binding.

import type { BrowserContext, Page } from 'playwright-core'
import type { NoluIpc, NoluIpcEvent } from '../../shell/bridge'
import { createFakeBus, type FakeBus, type FakeRequest } from '../../shell/bus.fake'

/** The query parameter that names a page's window when no label is given on install. */
export const LABEL_QUERY_PARAM = 'nolu-label'

const BINDING = '__noluFakeIpcNative'
const BUS_CHANNEL = 'nolu-fake-ipc'

interface PageScriptOptions {
  label: string | null
  binding: string
  busChannel: string
  queryParam: string
}

interface NativeAnswer {
  ok: boolean
  value?: unknown
  error?: string
}

interface BusMessage {
  event: string
  payload: unknown
  target: string | null
  /** The sending window's label; "" from native code. */
  source: string
}

/** What the test side calls inside a page. */
interface PageHooks {
  nativeEmit(event: string, payload: unknown, target: string | null): void
  channelMessage(id: number, message: unknown): boolean
}

// Runs inside the page and is sent there as source text: no imports, no outer names.
function fakeIpcPageScript(options: PageScriptOptions): void {
  const label = options.label ?? new URLSearchParams(location.search).get(options.queryParam) ?? ''
  const scope = window as unknown as Record<string, unknown>
  const native = scope[options.binding] as (message: { label: string; request: unknown }) => Promise<NativeAnswer>
  const listeners = new Map<number, { event: string; handler: (e: NoluIpcEvent) => void }>()
  const channels = new Map<number, (message: unknown) => void>()
  let nextListenerId = 1
  let nextChannelId = 1
  const bus = new BroadcastChannel(options.busChannel)

  const asJson = (value: unknown): unknown => {
    const text = JSON.stringify(value)
    return text === undefined ? null : JSON.parse(text)
  }

  const deliverHere = (event: string, payload: unknown, source: string) => {
    for (const [id, listener] of [...listeners]) {
      if (listener.event !== event || !listeners.has(id)) continue
      try {
        listener.handler({ event, payload: asJson(payload), id, source })
      } catch (error) {
        setTimeout(() => {
          throw error
        })
      }
    }
  }

  // BroadcastChannel does not echo to its sender: this window delivers its own copy.
  const broadcast = (event: string, payload: unknown, target: string | null, source = label) => {
    const message: BusMessage = { event, payload: asJson(payload), target, source }
    bus.postMessage(message)
    if (target === null || target === label) queueMicrotask(() => deliverHere(message.event, message.payload, source))
  }

  bus.onmessage = (e: MessageEvent<BusMessage>) => {
    if (e.data.target === null || e.data.target === label) deliverHere(e.data.event, e.data.payload, e.data.source)
  }

  const ask = async (request: unknown): Promise<unknown> => {
    const answer = await native({ label, request })
    if (!answer.ok) throw answer.error
    return answer.value
  }

  const invoke = async (command: string, args?: Record<string, unknown>): Promise<unknown> => {
    let sent: unknown
    try {
      sent = args === undefined ? undefined : asJson(args)
    } catch (error) {
      throw error instanceof Error ? error.message : String(error)
    }
    const value = await ask({ kind: 'invoke', command, args: sent })
    const fields = sent as Record<string, unknown>
    if (command === 'plugin:event|emit') broadcast(String(fields.event), fields.payload ?? null, null)
    if (command === 'plugin:event|emit_to') broadcast(String(fields.event), fields.payload ?? null, String(fields.target))
    return value
  }

  // As in the program, the label reads "" until the channel is up.
  let up = false
  const ready = Promise.resolve().then(() => {
    up = true
  })

  const ipc: NoluIpc = {
    ready,
    get label() {
      return up ? label : ''
    },
    invoke,
    emit(event, payload) {
      ask({ kind: 'emit', event, payload: asJson(payload) }).then(
        () => broadcast(event, payload, null),
        () => {},
      )
    },
    emitTo(target, event, payload) {
      ask({ kind: 'emitTo', target, event, payload: asJson(payload) }).then(
        () => broadcast(event, payload, target),
        () => {},
      )
    },
    async listen(event, handler) {
      // In place at once, so an emit sent after this call is heard; removed if refused.
      const id = nextListenerId++
      listeners.set(id, { event, handler })
      try {
        await ask({ kind: 'listen', event })
      } catch (error) {
        listeners.delete(id)
        throw error
      }
      return () => {
        listeners.delete(id)
      }
    },
    channel(handler) {
      const id = nextChannelId++
      channels.set(id, handler)
      return id
    },
  }

  const hooks: PageHooks = {
    nativeEmit: (event, payload, target) => broadcast(event, payload, target, ''),
    channelMessage(id, message) {
      const handler = channels.get(id)
      if (!handler) return false
      queueMicrotask(() => handler(asJson(message)))
      return true
    },
  }
  Object.defineProperty(window, '__NOLU_IPC__', { value: ipc, configurable: false, writable: false })
  Object.defineProperty(window, '__NOLU_FAKE_IPC__', { value: hooks })
}

export interface FakeIpcHost {
  /** The native side: `handle`, `setPermission`, `calls`, as in module tests. */
  readonly bus: FakeBus
  /** A new page of the context as the window `label`, at `route` (e.g. "#/panel") of the served app. */
  openWindow(label: string, route?: string): Promise<Page>
  /** Gives a page the fake before its first navigation; without a label it reads `?nolu-label=`. */
  install(page: Page, label?: string): Promise<void>
  /** An event from native code, to every window or to `label` only. */
  emitFromNative(event: string, payload?: unknown, label?: string): Promise<void>
  /** A message on a page's progress channel; false when no page of `label` has that channel. */
  sendToChannel(label: string, id: number, message: unknown): Promise<boolean>
}

async function pageLabel(page: Page): Promise<string | null> {
  try {
    return await page.evaluate(() => window.__NOLU_IPC__?.label ?? null)
  } catch {
    return null
  }
}

/** Installs the test side of the fake into a browser context; call once per context. */
export async function createFakeIpcHost(context: BrowserContext, baseUrl: string): Promise<FakeIpcHost> {
  const bus = createFakeBus()
  const pages = new Set<Page>()

  await context.exposeBinding(BINDING, async (_source, message: { label: string; request: FakeRequest }) => {
    try {
      return { ok: true, value: await bus.serve(message.label, message.request) } satisfies NativeAnswer
    } catch (error) {
      return { ok: false, error: String(error) } satisfies NativeAnswer
    }
  })

  const install = async (page: Page, label?: string) => {
    const options: PageScriptOptions = {
      label: label ?? null,
      binding: BINDING,
      busChannel: BUS_CHANNEL,
      queryParam: LABEL_QUERY_PARAM,
    }
    await page.addInitScript(fakeIpcPageScript, options)
    pages.add(page)
    page.once('close', () => pages.delete(page))
  }

  const livePages = () => [...pages].filter((page) => !page.isClosed())

  return {
    bus,
    install,
    async openWindow(label, route = '#/') {
      const page = await context.newPage()
      await install(page, label)
      await page.goto(new URL(route, baseUrl).href)
      return page
    },
    async emitFromNative(event, payload = null, label) {
      // Any page can post on the shared channel; it also delivers to itself when addressed.
      const page = livePages()[0]
      if (!page) return
      await page.evaluate(
        ({ event, payload, target }) =>
          (window as unknown as { __NOLU_FAKE_IPC__: PageHooks }).__NOLU_FAKE_IPC__.nativeEmit(event, payload, target),
        { event, payload, target: label ?? null },
      )
    },
    async sendToChannel(label, id, message) {
      let sent = false
      for (const page of livePages()) {
        if ((await pageLabel(page)) !== label) continue
        const delivered = await page.evaluate(
          ({ id, message }) =>
            (window as unknown as { __NOLU_FAKE_IPC__: PageHooks }).__NOLU_FAKE_IPC__.channelMessage(id, message),
          { id, message },
        )
        sent ||= delivered
      }
      return sent
    },
  }
}
