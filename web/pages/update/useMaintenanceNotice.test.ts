import { afterEach, describe, expect, it, vi } from 'vitest'
import { nextTick, ref } from 'vue'
import type { MaintenanceNoticePayload } from '../../shell/modalBridge'
import { useMaintenanceNotice, type MaintenanceNoticeDeps } from './useMaintenanceNotice'

interface Deferred<T> {
  promise: Promise<T>
  resolve(value: T): void
  reject(error: unknown): void
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void
  let reject!: (error: unknown) => void
  const promise = new Promise<T>((res, rej) => {
    resolve = res
    reject = rej
  })
  return { promise, resolve, reject }
}

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve()
  await nextTick()
}

/** A native side whose answers the test releases; frames are counted. */
function fakeNative() {
  let listener: ((payload: MaintenanceNoticePayload | null) => void) | null = null
  const answers = new Map<string, Deferred<unknown>>()
  const calls: string[] = []
  const loads: string[] = []
  let frames = 0
  let loadResult: () => Promise<boolean> = () => Promise.resolve(true)
  const deps: MaintenanceNoticeDeps = {
    async listenMaintenanceNoticeOpen(callback) {
      listener = callback
      return () => {
        listener = null
      }
    },
    invoke<T>(command: string): Promise<T> {
      calls.push(command)
      const answer = deferred<unknown>()
      answers.set(command, answer)
      if (command === 'hide_main_after_maintenance_notice_ready' || command === 'exit_maintenance_app') answer.resolve(null)
      return answer.promise as Promise<T>
    },
    loadMaintenanceNoticeDictionary(host, locale) {
      loads.push(`${host}|${locale}`)
      return loadResult()
    },
    nextRender: () => Promise.resolve(),
    nextFrame: () => {
      frames += 1
      return Promise.resolve()
    },
  }
  return {
    deps,
    calls,
    loads,
    frames: () => frames,
    event: (payload: MaintenanceNoticePayload | null) => listener?.(payload),
    listening: () => listener !== null,
    answer: (command: string, value: unknown) => answers.get(command)!.resolve(value),
    refuse: (command: string, error: unknown) => answers.get(command)!.reject(error),
    failLoads: (error: unknown) => {
      loadResult = () => Promise.reject(error)
    },
    missingLoads: () => {
      loadResult = () => Promise.resolve(false)
    },
  }
}

afterEach(() => vi.restoreAllMocks())

const HOST = 'https://assets.example'

describe('start-up against the open event', () => {
  it('an event while the query is out wins over its answer', async () => {
    const native = fakeNative()
    const notice = useMaintenanceNotice(ref('en'), native.deps)
    void notice.start()
    await flush()
    expect(native.calls).toEqual(['get_maintenance_notice_payload', 'has_maintenance_notice'])
    native.event({ titleGroup: 'web', titleKey: 'from_event' })
    native.answer('get_maintenance_notice_payload', { titleGroup: 'web', titleKey: 'stale' })
    native.answer('has_maintenance_notice', false)
    await flush()
    expect(notice.open.value).toBe(true)
    expect(notice.payload.value).toEqual({ titleGroup: 'web', titleKey: 'from_event' })
  })

  it('the query opens a notice that was announced before the page listened', async () => {
    const native = fakeNative()
    const notice = useMaintenanceNotice(ref('en'), native.deps)
    void notice.start()
    await flush()
    native.answer('get_maintenance_notice_payload', { titleGroup: 'web', titleKey: 'stored' })
    native.answer('has_maintenance_notice', true)
    await flush()
    expect(notice.open.value).toBe(true)
    expect(notice.payload.value?.titleKey).toBe('stored')
  })

  it('a flag that is not set leaves the notice closed, and nothing is hidden', async () => {
    const native = fakeNative()
    const notice = useMaintenanceNotice(ref('en'), native.deps)
    void notice.start()
    await flush()
    native.answer('get_maintenance_notice_payload', null)
    native.answer('has_maintenance_notice', false)
    await flush()
    expect(notice.open.value).toBe(false)
    expect(native.calls).not.toContain('hide_main_after_maintenance_notice_ready')
  })

  it('a failed query only logs; the event still opens the notice', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const native = fakeNative()
    const notice = useMaintenanceNotice(ref('en'), native.deps)
    void notice.start()
    await flush()
    native.refuse('has_maintenance_notice', 'boom')
    native.answer('get_maintenance_notice_payload', null)
    await flush()
    expect(error).toHaveBeenCalledWith('[maintenance-notice] initialization failed', 'boom')
    native.event(null)
    await flush()
    expect(notice.open.value).toBe(true)
  })

  it('a page torn down while binding releases the listener and asks nothing', async () => {
    const native = fakeNative()
    const notice = useMaintenanceNotice(ref('en'), native.deps)
    const started = notice.start()
    notice.stop()
    await started
    expect(native.listening()).toBe(false)
    expect(native.calls).toEqual([])
  })
})

describe('once open', () => {
  async function opened(payload: MaintenanceNoticePayload | null, locale = ref('en')) {
    const native = fakeNative()
    const notice = useMaintenanceNotice(locale, native.deps)
    void notice.start()
    await flush()
    native.event(payload)
    await flush()
    return { native, notice, locale }
  }

  it('hides the other windows after the next render and two frames, once', async () => {
    const { native } = await opened(null)
    expect(native.frames()).toBe(2)
    native.event(null)
    await flush()
    expect(native.calls.filter((c) => c === 'hide_main_after_maintenance_notice_ready')).toHaveLength(1)
  })

  it('a second event with a null payload keeps the first payload', async () => {
    const { native, notice } = await opened({ titleGroup: 'web', titleKey: 'first', assetsHost: HOST })
    native.event(null)
    await flush()
    expect(notice.payload.value?.titleKey).toBe('first')
  })

  it('loads the dictionary once per host and language', async () => {
    const { native, locale } = await opened({ assetsHost: HOST })
    expect(native.loads).toEqual([`${HOST}|en`])
    native.event({ assetsHost: HOST, titleGroup: 'web', titleKey: 'other' })
    await flush()
    expect(native.loads).toEqual([`${HOST}|en`])
    locale.value = 'jp'
    await flush()
    expect(native.loads).toEqual([`${HOST}|en`, `${HOST}|jp`])
  })

  it('a payload without an asset host loads nothing', async () => {
    const { native } = await opened({ titleGroup: 'web', titleKey: 'x' })
    expect(native.loads).toEqual([])
  })

  it.each([
    ['missing', (n: ReturnType<typeof fakeNative>) => n.missingLoads(), '[maintenance-notice] remote web dictionary is missing'],
    ['failing', (n: ReturnType<typeof fakeNative>) => n.failLoads(new Error('blocked')), '[maintenance-notice] remote dictionary unavailable; using local text'],
  ])('a %s dictionary only warns', async (_name, arrange, line) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const native = fakeNative()
    arrange(native)
    const notice = useMaintenanceNotice(ref('en'), native.deps)
    void notice.start()
    await flush()
    native.event({ assetsHost: HOST })
    await flush()
    expect(warn.mock.calls[0]?.[0]).toBe(line)
    expect(notice.open.value).toBe(true)
  })

  it('a failed hide only logs', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    const native = fakeNative()
    native.deps.invoke = ((command: string) =>
      command === 'hide_main_after_maintenance_notice_ready' ? Promise.reject('no') : new Promise(() => {})) as MaintenanceNoticeDeps['invoke']
    const notice = useMaintenanceNotice(ref('en'), native.deps)
    void notice.start()
    await flush()
    native.event(null)
    await flush()
    expect(error).toHaveBeenCalledWith('[maintenance-notice] failed to hide main window', 'no')
    expect(notice.open.value).toBe(true)
  })

  it('exit asks the native side without waiting', async () => {
    const { native, notice } = await opened(null)
    notice.exit()
    expect(native.calls).toContain('exit_maintenance_app')
  })
})
