// The domestic edition's login script (the maker's `FzSDK`, loaded at run
// time from the build's one script host): loading and reloading it,
// initialising it under time limits with numbered attempts so that late
// answers change nothing, and opening its login view on request. Only the
// login page calls this.

import { isdkConfigs, isdkSrc, type IsdkConfigs } from '../shell/buildConstants'
import { reportAlert as countAlert } from './alertReport'
import { diagnosticErrorCode, logDiagnostic as writeDiagnostic } from './diagnosticLog'

export const FZ_SDK_SCRIPT_LOAD_TIMEOUT_MS = 8000
export const FZ_SDK_INIT_TIMEOUT_MS = 5000
export const INLAND_LOGIN_VIEW_OPENED_EVENT = 'plim-inland-login-view-opened'
export const SDK_SUCCESS_TOAST_CLASS = '_toast_l3mux_1'

type Handler = (result: unknown) => void

export interface FzSdk {
  core: {
    init(configs: IsdkConfigs): unknown
    getInitStatus?(): unknown
    openLoginView(): unknown
    hide(): unknown
  }
  event: { on(name: string, handler: Handler): unknown }
}

export interface InlandSdkDeps {
  /** The page's global scope, where the script defines `FzSDK`. */
  scope(): { FzSDK?: unknown; __FENDRALJSSDKSTATE__?: { viewType?: unknown } }
  document(): Document
  scriptUrl: string
  configs: IsdkConfigs
  setTimeout(task: () => void, ms: number): unknown
  clearTimeout(timer: unknown): void
  reportAlert(key: string): void
  logDiagnostic(event: string, fields: Record<string, unknown>, level: 'warn' | 'error'): void
}

/** The script address; a protocol-relative one is loaded over https. */
export function resolveFzSdkScriptUrl(src: string = isdkSrc): string {
  return src.startsWith('//') ? `https:${src}` : src
}

type InitState = 'idle' | 'initializing' | 'ready' | 'failed'

export function createInlandSdk(deps: InlandSdkDeps) {
  let initState: InitState = 'idle'
  let attemptGeneration = 0
  let initGeneration = 0
  let initPromise: Promise<boolean> | null = null
  let resolveInit: ((ok: boolean) => void) | null = null
  let initTimeout: unknown = null
  let listenersGeneration = -1
  let loadPromise: Promise<boolean> | null = null
  let recoveryPromise: Promise<boolean> | null = null
  let closeHandler: (() => void) | null = null
  let openGeneration = 0

  const sdk = (): FzSdk | null => {
    const candidate = deps.scope().FzSDK as FzSdk | undefined
    return candidate && typeof candidate.core?.init === 'function' && typeof candidate.core?.openLoginView === 'function' ? candidate : null
  }
  const isAvailable = () => sdk() !== null
  const reportsInitialised = (): boolean => {
    try {
      return sdk()?.core.getInitStatus?.() === true
    } catch {
      return false
    }
  }

  function stopInitTimer(): void {
    if (initTimeout !== null) deps.clearTimeout(initTimeout)
    initTimeout = null
  }

  function settle(attempt: number, ok: boolean): void {
    if (attempt !== attemptGeneration || initState !== 'initializing') return
    stopInitTimer()
    initState = ok ? 'ready' : 'failed'
    resolveInit?.(ok)
    resolveInit = null
  }

  function attachViewListeners(): void {
    const current = sdk()
    if (!current || listenersGeneration === initGeneration) return
    listenersGeneration = initGeneration
    current.event.on('onCloseView', () => {
      const handler = closeHandler
      closeHandler = null
      handler?.()
    })
    current.event.on('onClickBackground', () => {
      if (deps.scope().__FENDRALJSSDKSTATE__?.viewType === 'login') current.core.hide()
    })
  }

  function iinitSdk(options: { force?: boolean } = {}): void {
    const current = sdk()
    if (!current) throw new Error('FzSDK 尚未加载')
    if (!options.force && reportsInitialised()) {
      if (initState === 'initializing') settle(attemptGeneration, true)
      else initState = 'ready'
      attachViewListeners()
      return
    }
    if (!options.force && initState === 'initializing') return
    const attempt = initGeneration + 1
    attemptGeneration = attempt
    initState = 'initializing'
    initPromise = new Promise<boolean>((resolve) => (resolveInit = resolve))
    stopInitTimer()
    initTimeout = deps.setTimeout(() => {
      if (attempt !== attemptGeneration || initState !== 'initializing') return
      console.warn('[login] FzSDK initialization timed out', attempt)
      deps.reportAlert('auth:inland_sdk_init_timeout')
      deps.logDiagnostic('sdk_init_failed', { stage: 'initialize', reason_code: 'timeout' }, 'warn')
      settle(attempt, false)
    }, FZ_SDK_INIT_TIMEOUT_MS)
    current.event.on('onInitSccessful', () => settle(attempt, true))
    try {
      current.core.init(deps.configs)
    } catch (error) {
      settle(attempt, false)
      deps.reportAlert('auth:inland_sdk_init_failed')
      deps.logDiagnostic('sdk_init_failed', { stage: 'initialize', reason_code: diagnosticErrorCode(error) }, 'error')
      throw error
    }
    initGeneration = attempt
    attachViewListeners()
  }

  async function waitForInlandSdkInitialized(): Promise<boolean> {
    if (!isAvailable()) return false
    if (reportsInitialised()) return true
    for (let pass = 1; pass <= 2; pass += 1) {
      try {
        iinitSdk()
      } catch (error) {
        console.warn('[login] FzSDK initialization failed while opening login view', error)
        return false
      }
      if (initState !== 'ready' && initPromise && !(await initPromise)) return reportsInitialised()
      if (reportsInitialised()) return true
      console.warn('[login] FzSDK init event arrived but current SDK is still not ready', { generation: initGeneration, attempt: pass })
      initState = 'failed'
    }
    return false
  }

  function forgetInitialisation(): void {
    stopInitTimer()
    resolveInit?.(false)
    resolveInit = null
    attemptGeneration += 1
    initState = 'idle'
    initPromise = null
    listenersGeneration = -1
  }

  function loadInlandSdkScript(reload = false): Promise<boolean> {
    if (loadPromise) return loadPromise
    if (!reload && isAvailable()) {
      try {
        iinitSdk()
        return Promise.resolve(true)
      } catch (error) {
        console.warn('[login] FzSDK initialize failed', error)
        deps.reportAlert('auth:inland_sdk_init_failed')
        return Promise.resolve(false)
      }
    }
    const doc = deps.document()
    const script = doc.createElement('script')
    script.src = resolveFzSdkScriptUrl(deps.scriptUrl)
    script.async = true
    script.dataset.fendralSdkRetry = 'true'
    loadPromise = new Promise<boolean>((resolve) => {
      let done = false
      const finish = (ok: boolean) => {
        if (done) return
        done = true
        deps.clearTimeout(timer)
        resolve(ok)
      }
      const fail = (message: string, alert: string, reason: string) => {
        console.warn(message)
        deps.reportAlert(alert)
        deps.logDiagnostic('sdk_init_failed', { stage: 'script_reload', reason_code: reason }, 'warn')
        script.remove()
        finish(false)
      }
      const timer = deps.setTimeout(() => fail('[login] FzSDK reload timed out', 'auth:inland_sdk_init_timeout', 'timeout'), FZ_SDK_SCRIPT_LOAD_TIMEOUT_MS)
      script.addEventListener('load', () => {
        if (reload) forgetInitialisation()
        finish(isAvailable())
      })
      script.addEventListener('error', () => fail('[login] FzSDK reload failed', 'auth:inland_sdk_init_failed', 'load_failed'))
    }).finally(() => {
      loadPromise = null
    })
    doc.head.appendChild(script)
    return loadPromise
  }

  function reloadInlandSdkAfterFailure(): Promise<boolean> {
    if (recoveryPromise) return recoveryPromise
    recoveryPromise = (async () => {
      try {
        return (await loadInlandSdkScript(true)) && (await waitForInlandSdkInitialized())
      } catch (error) {
        console.warn('[login] FzSDK reload after failed initialization failed', error)
        return false
      }
    })().finally(() => {
      recoveryPromise = null
    })
    return recoveryPromise
  }

  const ensureInlandSdkReady = (): Promise<boolean> => recoveryPromise ?? loadInlandSdkScript(false)

  async function reinitializeInlandSdkAfterNetworkRecovery(): Promise<boolean> {
    if (!(await ensureInlandSdkReady())) return reloadInlandSdkAfterFailure()
    if (reportsInitialised()) return true
    if (initState === 'initializing') return (await waitForInlandSdkInitialized()) || reloadInlandSdkAfterFailure()
    try {
      iinitSdk({ force: true })
      if (await waitForInlandSdkInitialized()) return true
      console.warn('[login] FzSDK reinitialize after network recovery did not become ready')
    } catch (error) {
      console.warn('[login] FzSDK reinitialize after network recovery failed', error)
    }
    return reloadInlandSdkAfterFailure()
  }

  function cancelPendingInlandLoginOpen(): void {
    openGeneration += 1
    closeHandler = null
  }

  async function iopenSdk(onClose?: () => void, beforeOpen?: () => unknown): Promise<boolean> {
    openGeneration += 1
    const mine = openGeneration
    if (onClose) closeHandler = onClose
    const stale = () => mine !== openGeneration
    if (!((await ensureInlandSdkReady()) || (await reloadInlandSdkAfterFailure())) || stale()) return false
    if (!((await waitForInlandSdkInitialized()) || (await reloadInlandSdkAfterFailure()))) {
      console.warn('[login] FzSDK is not initialized before openLoginView')
      return false
    }
    if (!reportsInitialised()) {
      console.warn('[login] FzSDK initialization changed before openLoginView')
      return false
    }
    if (stale()) return false
    try {
      attachViewListeners()
      await beforeOpen?.()
      sdk()!.core.openLoginView()
    } catch (error) {
      closeHandler = null
      console.warn('[login] FzSDK openLoginView failed', error)
      deps.reportAlert('auth:inland_sdk_init_failed')
      deps.logDiagnostic('operation_failed', { stage: 'sdk_open_login_view', reason_code: diagnosticErrorCode(error) }, 'error')
      return false
    }
    if (stale()) return false
    deps.document().defaultView?.dispatchEvent(new CustomEvent(INLAND_LOGIN_VIEW_OPENED_EVENT))
    return true
  }

  function hideSdkSuccessToast(): boolean {
    let hidden = false
    for (const element of deps.document().getElementsByClassName(SDK_SUCCESS_TOAST_CLASS)) {
      if (element.textContent?.trim() !== '登录成功') continue
      ;(element as HTMLElement).style.setProperty('display', 'none', 'important')
      hidden = true
    }
    return hidden
  }

  function isdkLoginSuccess(handler: Handler): void {
    sdk()?.event.on('onLoginSuccessful', (result) => {
      if (!hideSdkSuccessToast()) deps.setTimeout(() => void hideSdkSuccessToast(), 100)
      closeHandler = null
      handler(result)
    })
  }

  function isdkLoginFailed(handler: Handler): void {
    sdk()?.event.on('onLoginFailed', handler)
  }

  return {
    iinitSdk,
    getInlandSdkInitGeneration: () => initGeneration,
    getInitState: () => initState,
    waitForInlandSdkInitialized,
    loadInlandSdkScript,
    ensureInlandSdkReady,
    reloadInlandSdkAfterFailure,
    reinitializeInlandSdkAfterNetworkRecovery,
    iopenSdk,
    cancelPendingInlandLoginOpen,
    clearInlandLoginViewCloseHandler: () => void (closeHandler = null),
    isdkLoginSuccess,
    isdkLoginFailed,
    hideSdkSuccessToast,
  }
}

export type InlandSdk = ReturnType<typeof createInlandSdk>

/** This window's adapter. */
export const inlandSdk: InlandSdk = createInlandSdk({
  scope: () => globalThis as never,
  document: () => document,
  scriptUrl: isdkSrc,
  configs: isdkConfigs,
  setTimeout: (task, ms) => setTimeout(task, ms),
  clearTimeout: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
  reportAlert: countAlert,
  logDiagnostic: (event, fields, level) => void writeDiagnostic('AUTH', event, fields as never, level),
})

export const iopenSdk: InlandSdk['iopenSdk'] = (onClose, beforeOpen) => inlandSdk.iopenSdk(onClose, beforeOpen)
export const cancelPendingInlandLoginOpen = (): void => inlandSdk.cancelPendingInlandLoginOpen()
export const reinitializeInlandSdkAfterNetworkRecovery = (): Promise<boolean> => inlandSdk.reinitializeInlandSdkAfterNetworkRecovery()
