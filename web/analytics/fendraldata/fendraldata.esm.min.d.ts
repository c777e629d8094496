// Type declarations of the FendralData browser module (fendraldata.esm.min.js),
// whose default export is the master instance. The library source implements
// this surface, so the two cannot drift apart.

export type Properties = Record<string, unknown>
export type TrackCallback = () => void
export type ObserverEvent = 'onAccountChanged' | 'onDataEnqueue'
export type TrackStatus = 'normal' | 'pause' | 'stop'

export interface AutoTrackConfig {
  pageShow?: boolean
  pageHide?: boolean
  properties?: Properties
  callback?: (eventName: string) => Properties | void
}

export interface BatchOptions {
  size?: number
  interval?: number
  maxLimit?: number
}

export interface SecretKey {
  publicKey: string
  version: string | number
}

export interface FendralDataConfig {
  _name?: string
  appId?: string
  serverUrl?: string
  xDataAppId?: string
  send_method?: string
  persistence?: string
  persistencePrefix?: string
  persistenceEnabled?: boolean
  crossSubDomain?: boolean
  maxReferrerStringLength?: number
  showLog?: boolean | string
  dataSendTimeout?: number
  useAppTrack?: boolean
  strict?: boolean
  tryCount?: number
  enableCalibrationTime?: boolean
  imgUseCrossorigin?: boolean
  disablePresetProperties?: string[]
  disableEventList?: string[]
  autoTrack?: AutoTrackConfig
  batch?: boolean | BatchOptions
  mode?: string
  zoneOffset?: number
  secretKey?: SecretKey
  useLegacyConfig?: boolean
  legacyStorageKey?: string
  cookiePrefix?: string
  /** The page's window label: windows that share one storage keep their batch queues apart by it. */
  windowLabel?: string
  originalUrl?: string
  uuid?: string
}

export interface ComplexEvent {
  eventName?: unknown
  properties?: unknown
  eventTime?: unknown
  eventId?: unknown
  firstCheckId?: unknown
  callback?: unknown
}

export interface PresetProperties {
  os: string
  screenWidth: number
  screenHeight: number
  browser: string
  browserVersion: string | undefined
  deviceId: string
  zoneOffset: number
  toEventPresetProperties(): Properties
}

export interface FDAnalyticsApi {
  init(config: FendralDataConfig): void
  initInstance(name: string, config?: FendralDataConfig): FDAnalyticsApi | undefined
  setSuperProperties(properties: Properties): void
  getSuperProperties(): Properties
  clearSuperProperties(): void
  unsetSuperProperty(name: string): void
  setDynamicSuperProperties(fn: () => unknown): void
  setPageProperty(properties: Properties): void
  getPageProperty(): Properties
  getPresetProperties(): PresetProperties
  getDeviceId(): string
  getDistinctId(): string
  getAccountId(): string
  login(accountId: string | number): void
  logout(isChangeId?: boolean): void
  setDistinctId(distinctId: string | number): void
  identify(distinctId: string | number): void
  timeEvent(eventName: string): void
  track(eventName: string, properties?: Properties, time?: Date, callback?: TrackCallback): void
  trackWithBeacon(eventName: string, properties?: Properties, time?: Date, callback?: TrackCallback): void
  trackUpdate(event: ComplexEvent): void
  trackOverwrite(event: ComplexEvent): void
  trackFirst(event: ComplexEvent): void
  trackFirstEvent(event: ComplexEvent): void
  userSet(properties: Properties, callback?: TrackCallback): void
  userSetOnce(properties: Properties, callback?: TrackCallback): void
  userUnset(name: string, callback?: TrackCallback): void
  userAdd(properties: Properties | string, callback?: TrackCallback): void
  userAppend(properties: Properties, callback?: TrackCallback): void
  userUniqAppend(properties: Properties, callback?: TrackCallback): void
  userDelete(callback?: TrackCallback): void
  userDel(callback?: TrackCallback): void
  trackLink(dom: { tag?: string[]; class?: string[]; id?: string[] }, eventName: string, properties?: Properties): void
  quick(type: string, options?: Properties): void
  autoTrackSinglePage(properties?: Properties): void
  enableTracking(enabled: boolean): void
  optOutTracking(): void
  optInTracking(): void
  setTrackStatus(options: { status?: TrackStatus }): void
  registerAnalyticsObserver(observer: (event: ObserverEvent, detail: Properties) => void): void
  setLogPrintListener(listener: (message: unknown) => void): void
  flush(): void
}

declare const fendraldata: FDAnalyticsApi
export default fendraldata
