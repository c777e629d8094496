import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createInlandSdk, INLAND_LOGIN_VIEW_OPENED_EVENT, resolveFzSdkScriptUrl, type InlandSdkDeps } from './inlandSdk'

/** A stand-in of the maker's script: init fires the init event unless told otherwise. */
function fakeSdk(options: { initEvent?: 'now' | 'never' | 'later'; initStatus?: boolean } = {}) {
  const handlers = new Map<string, Array<(r: unknown) => void>>()
  const calls: string[] = []
  let initialised = false
  const fire = (name: string, result?: unknown) => (handlers.get(name) ?? []).forEach((h) => h(result))
  const sdk = {
    core: {
      init: () => {
        calls.push('init')
        if (options.initEvent === 'never' || options.initEvent === 'later') return
        initialised = options.initStatus ?? true
        queueMicrotask(() => fire('onInitSccessful'))
      },
      getInitStatus: () => initialised,
      openLoginView: () => void calls.push('open'),
      hide: () => void calls.push('hide'),
    },
    event: { on: (name: string, handler: (r: unknown) => void) => void handlers.set(name, [...(handlers.get(name) ?? []), handler]) },
  }
  return { sdk, calls, fire, markInitialised: (value: boolean) => (initialised = value) }
}

function setUp(scope: Record<string, unknown>, scripts: Array<EventTarget & { src: string; removed: boolean }> = []) {
  const alerts: string[] = []
  const deps: InlandSdkDeps = {
    scope: () => scope as never,
    document: () =>
      ({
        createElement: () => {
          const script = Object.assign(new EventTarget(), { src: '', async: false, dataset: {} as Record<string, string>, removed: false, remove: () => (script.removed = true) })
          scripts.push(script)
          return script
        },
        head: { appendChild: () => {} },
        getElementsByClassName: (name: string) => document.getElementsByClassName(name),
        defaultView: window,
      }) as unknown as Document,
    scriptUrl: '//isdk.example/pro/web-sdk/1.x/fz-sdk.js',
    configs: { lang: 'zh-Hans', gameId: 'g', pkgId: 'p', clientId: 'c', clientSecret: 's' },
    setTimeout: (task, ms) => setTimeout(task, ms),
    clearTimeout: (timer) => clearTimeout(timer as number),
    reportAlert: (key) => void alerts.push(key),
    logDiagnostic: () => {},
  }
  return { adapter: createInlandSdk(deps), alerts, scripts }
}

beforeEach(() => {
  vi.useFakeTimers()
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})
afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

describe('resolveFzSdkScriptUrl', () => {
  it.each([
    ['//isdk.example/x.js', 'https://isdk.example/x.js'],
    ['http://127.0.0.1:4000/x.js', 'http://127.0.0.1:4000/x.js'],
  ])('%s → %s', (src, url) => {
    expect(resolveFzSdkScriptUrl(src)).toBe(url)
  })
})

describe('the domestic login script adapter', () => {
  it('opens the view once initialised and announces it', async () => {
    const fake = fakeSdk()
    const { adapter } = setUp({ FzSDK: fake.sdk })
    const opened = vi.fn()
    window.addEventListener(INLAND_LOGIN_VIEW_OPENED_EVENT, opened)
    const before = vi.fn()
    await expect(adapter.iopenSdk(undefined, before)).resolves.toBe(true)
    expect(fake.calls).toEqual(['init', 'open'])
    expect(before).toHaveBeenCalledOnce()
    expect(opened).toHaveBeenCalledOnce()
    window.removeEventListener(INLAND_LOGIN_VIEW_OPENED_EVENT, opened)
  })

  it('an init event after the 5 s limit changes nothing', async () => {
    const fake = fakeSdk({ initEvent: 'later' })
    const { adapter, alerts } = setUp({ FzSDK: fake.sdk })
    adapter.iinitSdk()
    await vi.advanceTimersByTimeAsync(5000)
    expect(adapter.getInitState()).toBe('failed')
    fake.fire('onInitSccessful')
    expect(adapter.getInitState()).toBe('failed')
    expect(alerts).toEqual(['auth:inland_sdk_init_timeout'])
  })

  it('an init event while the script still reports not initialised: two passes, then false', async () => {
    const fake = fakeSdk({ initStatus: false })
    const { adapter } = setUp({ FzSDK: fake.sdk })
    await expect(adapter.waitForInlandSdkInitialized()).resolves.toBe(false)
    expect(fake.calls).toEqual(['init', 'init'])
  })

  it('a newer open request makes the first answer false; only the second opens', async () => {
    const fake = fakeSdk()
    const { adapter } = setUp({ FzSDK: fake.sdk })
    const opened = vi.fn()
    window.addEventListener(INLAND_LOGIN_VIEW_OPENED_EVENT, opened)
    const first = adapter.iopenSdk()
    const second = adapter.iopenSdk()
    await expect(first).resolves.toBe(false)
    await expect(second).resolves.toBe(true)
    expect(opened).toHaveBeenCalledOnce()
    window.removeEventListener(INLAND_LOGIN_VIEW_OPENED_EVENT, opened)
  })

  it('a cancel while the script loads answers false and drops the close handler', async () => {
    const scope: Record<string, unknown> = {}
    const { adapter, scripts } = setUp(scope)
    const onClose = vi.fn()
    const open = adapter.iopenSdk(onClose)
    adapter.cancelPendingInlandLoginOpen()
    const fake = fakeSdk()
    scope.FzSDK = fake.sdk
    scripts[0]!.dispatchEvent(new Event('load'))
    await expect(open).resolves.toBe(false)
    expect(fake.calls).not.toContain('open')
    expect(scripts[0]!.src).toBe('https://isdk.example/pro/web-sdk/1.x/fz-sdk.js')
    fake.fire('onCloseView')
    expect(onClose).not.toHaveBeenCalled()
  })

  it('a script that cannot load: the element goes, the alert counts and opening fails', async () => {
    const { adapter, scripts, alerts } = setUp({})
    const open = adapter.iopenSdk()
    scripts[0]!.dispatchEvent(new Event('error'))
    await vi.advanceTimersByTimeAsync(0)
    scripts[1]?.dispatchEvent(new Event('error'))
    await expect(open).resolves.toBe(false)
    expect(scripts.every((s) => s.removed)).toBe(true)
    expect(alerts).toContain('auth:inland_sdk_init_failed')
  })

  it('a click on the background hides the view only while it is the login view', async () => {
    const fake = fakeSdk()
    const scope: Record<string, unknown> = { FzSDK: fake.sdk, __FENDRALJSSDKSTATE__: { viewType: 'register' } }
    const { adapter } = setUp(scope)
    await adapter.iopenSdk()
    fake.fire('onClickBackground')
    expect(fake.calls).not.toContain('hide')
    scope.__FENDRALJSSDKSTATE__ = { viewType: 'login' }
    fake.fire('onClickBackground')
    expect(fake.calls.filter((c) => c === 'hide')).toHaveLength(1)
  })

  it('hides the success toast, also when it shows up within 100 ms', async () => {
    const fake = fakeSdk()
    const { adapter } = setUp({ FzSDK: fake.sdk })
    await adapter.iopenSdk()
    const results: unknown[] = []
    adapter.isdkLoginSuccess((r) => results.push(r))
    fake.fire('onLoginSuccessful', { cuid: 'c1' })
    const toast = document.createElement('div')
    toast.className = '_toast_l3mux_1'
    toast.textContent = ' 登录成功 '
    document.body.appendChild(toast)
    await vi.advanceTimersByTimeAsync(100)
    expect(toast.style.getPropertyValue('display')).toBe('none')
    expect(results).toEqual([{ cuid: 'c1' }])
  })
})
