// FendralData: one instance per page keeps the visitor identity, the standing
// properties and the tracking switches, checks names, and has every
// recording call built into a record and handed to the transport.

import { BatchConsumer } from './batchConsumer'
import {
  MASTER_INSTANCE_NAME,
  PAGE_VIEW_EVENT,
  type Config,
  type FendralDataConfig,
  type Properties,
  type TrackCallback,
} from './config'
import { startEventTimer } from './eventTimer'
import { login, logout, setDistinctId } from './identity'
import {
  collectsData,
  initializedConfig,
  readAccountId,
  readDeviceId,
  readDistinctId,
  type FendralDataInstance,
  type Observer,
  type SendRequest,
} from './instance'
import { initNamedInstance } from './namedInstance'
import { readPresetProperties } from './presetSummary'
import { flushBatch, sendRequest } from './sendRequest'
import { trackEvent, trackWithBeacon } from './trackEvents'
import { addToUserProperties, sendUserRecord, unsetUserProperty } from './userRecords'
import { trackComplexEvent } from './complexEvents'
import { initialize } from './setUp'
import {
  clearSuperProperties,
  readSuperProperties,
  setDynamicSuperProperties,
  setPageProperty,
  setSuperProperties,
  unsetSuperProperty,
} from './standingProperties'
import { createLogger, type Logger, type PrintListener } from './logger'
import { PageLifeCycle } from './pageLifeCycle'
import { FendralDataPersistence } from './persistence'
import { pageProperties } from './presetProperties'
import {
  enableTracking,
  optInTracking,
  optOutTracking,
  registerAnalyticsObserver,
  setLogPrintListener,
  setTrackStatus,
} from './trackingSwitches'
import type { ComplexEvent, FDAnalyticsApi, TrackStatus } from './fendraldata.esm.min'

export { librarySettings } from './librarySettings'

export class FDAnalytics implements FDAnalyticsApi, FendralDataInstance {
  config: Config | undefined
  persistence: FendralDataPersistence | undefined
  currentProps: Properties | undefined
  dynamicProperties: (() => unknown) | null = null
  observers: Observer[] = []
  batchConsumer: BatchConsumer | null = null
  pageLifeCycle: PageLifeCycle | undefined
  readonly name: string
  readonly logger: Logger = createLogger()
  readonly instances = new Map<string, FendralDataInstance>()
  readonly linkListeners: Array<(event: Event) => void> = []

  constructor(name: string = MASTER_INSTANCE_NAME) {
    this.name = name
  }

  // ----- set-up -----

  init(given: FendralDataConfig): void {
    initialize(this, given)
  }

  /** Master only: a second instance under `name`, sharing the master's device id. */
  initInstance(name: string, given: FendralDataConfig = {}): FDAnalytics | undefined {
    return initNamedInstance(this, name, given, (instanceName) => new FDAnalytics(instanceName))
  }

  // ----- state -----

  getDeviceId(): string {
    return readDeviceId(this)
  }

  getDistinctId(): string {
    return readDistinctId(this)
  }

  getAccountId(): string {
    return readAccountId(this)
  }

  getSuperProperties(): Properties {
    return readSuperProperties(this)
  }

  setSuperProperties(properties: Properties): void {
    setSuperProperties(this, properties)
  }

  clearSuperProperties(): void {
    clearSuperProperties(this)
  }

  unsetSuperProperty(name: string): void {
    unsetSuperProperty(this, name)
  }

  setDynamicSuperProperties(fn: () => unknown): void {
    setDynamicSuperProperties(this, fn)
  }

  setPageProperty(properties: Properties): void {
    setPageProperty(this, properties)
  }

  getPageProperty(): Properties {
    return this.currentProps ?? {}
  }

  getPresetProperties() {
    return readPresetProperties(this)
  }

  timeEvent(eventName: string): void {
    startEventTimer(this, eventName)
  }

  // ----- identity -----

  login(accountId: string | number): void {
    login(this, accountId)
  }

  logout(isChangeId?: boolean): void {
    logout(this, isChangeId)
  }

  setDistinctId(distinctId: string | number): void {
    setDistinctId(this, distinctId)
  }

  identify(distinctId: string | number): void {
    this.setDistinctId(distinctId)
  }

  // ----- tracking switches -----

  enableTracking(enabled: boolean): void {
    enableTracking(this, enabled)
  }

  optOutTracking(): void {
    optOutTracking(this)
  }

  optInTracking(): void {
    optInTracking(this)
  }

  setTrackStatus(options: { status?: TrackStatus }): void {
    setTrackStatus(this, options)
  }

  registerAnalyticsObserver(observer: Observer): void {
    registerAnalyticsObserver(this, observer)
  }

  setLogPrintListener(listener: PrintListener): void {
    setLogPrintListener(this, listener)
  }

  // ----- events -----

  track(eventName: string, properties?: Properties, time?: Date, callback?: TrackCallback): void {
    trackEvent(this, eventName, properties, time, callback)
  }

  /** `track` with an optional debug mode of this event alone. */
  _trackInternal(eventName: string, properties?: Properties, time?: Date, callback?: TrackCallback, debugMode?: string): void {
    trackEvent(this, eventName, properties, time, callback, debugMode)
  }

  trackWithBeacon(eventName: string, properties?: Properties, time?: Date, callback?: TrackCallback): void {
    trackWithBeacon(this, eventName, properties, time, callback)
  }

  trackUpdate(event: ComplexEvent): void {
    trackComplexEvent(this, 'track_update', event)
  }

  trackOverwrite(event: ComplexEvent): void {
    trackComplexEvent(this, 'track_overwrite', event)
  }

  trackFirst(event: ComplexEvent): void {
    trackComplexEvent(this, 'track', event)
  }

  trackFirstEvent(event: ComplexEvent): void {
    trackComplexEvent(this, 'track', event)
  }

  userSet(properties: Properties, callback?: TrackCallback): void {
    sendUserRecord(this, 'user_set', properties, callback)
  }

  userSetOnce(properties: Properties, callback?: TrackCallback): void {
    sendUserRecord(this, 'user_setOnce', properties, callback)
  }

  userUnset(name: string, callback?: TrackCallback): void {
    unsetUserProperty(this, name, callback)
  }

  userAdd(properties: Properties | string, callback?: TrackCallback): void {
    addToUserProperties(this, properties, callback)
  }

  userAppend(properties: Properties, callback?: TrackCallback): void {
    sendUserRecord(this, 'user_append', properties, callback)
  }

  userUniqAppend(properties: Properties, callback?: TrackCallback): void {
    sendUserRecord(this, 'user_uniq_append', properties, callback)
  }

  userDelete(callback?: TrackCallback): void {
    sendUserRecord(this, 'user_del', {}, callback)
  }

  userDel(callback?: TrackCallback): void {
    sendUserRecord(this, 'user_del', {}, callback)
  }

  // ----- page analytics that this application never turns on -----

  trackLink(dom: { tag?: string[]; class?: string[]; id?: string[] }, eventName: string, properties?: Properties): void {
    if (!collectsData(this) || typeof document === 'undefined') return
    const matches = (element: Element) =>
      (dom.tag ?? []).some((tag) => element.tagName.toLowerCase() === tag.toLowerCase()) ||
      (dom.class ?? []).some((name) => element.classList.contains(name)) ||
      (dom.id ?? []).includes(element.id)
    const listener = (event: Event) => {
      for (let node = event.target as Element | null; node && node.nodeType === 1; node = node.parentElement) {
        if (matches(node)) {
          this.track(eventName, properties)
          return
        }
      }
    }
    this.linkListeners.push(listener)
    document.addEventListener('click', listener, true)
  }

  quick(type: string, options?: Properties): void {
    if (!collectsData(this)) return
    if (type === 'autoTrack') {
      this.track(PAGE_VIEW_EVENT, { ...pageProperties(initializedConfig(this).disablePresetProperties), ...(options ?? {}) })
      return
    }
    if (type === 'siteLinker') {
      this.installSiteLinker(options)
      return
    }
    this.logger.warn(`quick: unknown type ${type}`)
  }

  /** Links to the listed sites carry the distinct id in their query (or after their "#"). */
  private installSiteLinker(options: Properties | undefined): void {
    if (typeof document === 'undefined') return
    const linker = Array.isArray(options?.linker) ? (options.linker as Array<{ part_url?: unknown; after_hash?: unknown }>) : []
    const listener = (event: Event) => {
      const anchor = (event.target as Element | null)?.closest?.('a') as HTMLAnchorElement | null
      if (!anchor?.href) return
      const rule = linker.find((entry) => typeof entry.part_url === 'string' && anchor.href.includes(entry.part_url))
      if (!rule) return
      const url = new URL(anchor.href)
      const pair = `fd_distinct_id=${encodeURIComponent(this.getDistinctId())}`
      if (rule.after_hash === true) url.hash = url.hash ? `${url.hash}&${pair}` : pair
      else url.searchParams.set('fd_distinct_id', this.getDistinctId())
      anchor.href = url.href
    }
    this.linkListeners.push(listener)
    document.addEventListener('click', listener, true)
  }

  autoTrackSinglePage(properties?: Properties): void {
    this.pageLifeCycle?.trackPageHideEvent(properties)
    this.pageLifeCycle?.trackPageShowEvent(properties)
  }

  flush(): void {
    flushBatch(this)
  }

  // ----- record building and dispatch -----

  _sendRequest(request: SendRequest): void {
    sendRequest(this, request)
  }
}
