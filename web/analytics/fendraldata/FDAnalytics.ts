// FendralData: one instance per page keeps the visitor identity, the standing
// properties and the tracking switches, checks names, and has every
// recording call built into a record and handed to the transport. The
// instance is the state record of `instance.ts`; each method binds the step
// that does its work, so the library's interface stays one object.

import type { BatchConsumer } from './batchConsumer'
import { trackComplexEvent } from './complexEvents'
import { MASTER_INSTANCE_NAME, type Config, type FendralDataConfig, type Properties, type TrackCallback } from './config'
import { startEventTimer } from './eventTimer'
import type { ComplexEvent, FDAnalyticsApi, TrackStatus } from './fendraldata.esm.min'
import { login, logout, setDistinctId } from './identity'
import { readAccountId, readDeviceId, readDistinctId, type FendralDataInstance, type Observer, type SendRequest } from './instance'
import { trackLink, type LinkMatch } from './linkTracking'
import { createLogger, type Logger, type PrintListener } from './logger'
import { initNamedInstance } from './namedInstance'
import type { PageLifeCycle } from './pageLifeCycle'
import type { FendralDataPersistence } from './persistence'
import { readPresetProperties } from './presetSummary'
import { quick, trackSinglePage } from './quickTracking'
import { flushBatch, sendRequest } from './sendRequest'
import { initialize } from './setUp'
import {
  clearSuperProperties,
  readSuperProperties,
  setDynamicSuperProperties,
  setPageProperty,
  setSuperProperties,
  unsetSuperProperty,
} from './standingProperties'
import { trackEvent, trackWithBeacon } from './trackEvents'
import {
  enableTracking,
  optInTracking,
  optOutTracking,
  registerAnalyticsObserver,
  setLogPrintListener,
  setTrackStatus,
} from './trackingSwitches'
import { addToUserProperties, sendUserRecord, unsetUserProperty } from './userRecords'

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

  // set-up: setUp.ts, namedInstance.ts
  init(given: FendralDataConfig): void {
    initialize(this, given)
  }

  /** Master only: a second instance under `name`, sharing the master's device id. */
  initInstance(name: string, given: FendralDataConfig = {}): FDAnalytics | undefined {
    return initNamedInstance(this, name, given, (instanceName) => new FDAnalytics(instanceName))
  }

  // reads and standing properties: instance.ts, standingProperties.ts, presetSummary.ts, eventTimer.ts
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

  // identity: identity.ts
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
    setDistinctId(this, distinctId)
  }

  // tracking switches: trackingSwitches.ts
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

  // events: trackEvents.ts, complexEvents.ts, userRecords.ts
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

  // page analytics that this application never turns on: linkTracking.ts, quickTracking.ts
  trackLink(dom: LinkMatch, eventName: string, properties?: Properties): void {
    trackLink(this, dom, eventName, properties)
  }
  quick(type: string, options?: Properties): void {
    quick(this, type, options)
  }
  autoTrackSinglePage(properties?: Properties): void {
    trackSinglePage(this, properties)
  }
  flush(): void {
    flushBatch(this)
  }

  // record building and dispatch: sendRequest.ts
  _sendRequest(request: SendRequest): void {
    sendRequest(this, request)
  }
}
