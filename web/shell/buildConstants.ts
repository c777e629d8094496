// Constants fixed when the pages are built, one set per edition. The service
// endpoints are build settings (buildSettings.ts): release builds name the
// real service, local and test builds the stand-in.

export type AppRegion = 'GLOBAL' | 'CN'

export const APP_REGION: AppRegion = __NOLU_EDITION__ === 'cn' ? 'CN' : 'GLOBAL'
export const isDomesticApp = APP_REGION === 'CN'
export const isGlobalApp = APP_REGION === 'GLOBAL'

/** When true, the network monitor's health request asks for the pre-release service. */
export const PRE_RELEASE_ENABLED = false

export const APP_DISPLAY_NAME = 'Nolu Moxle'

/** Base URL of the REST service. */
export const ApiHost: string = __NOLU_SERVICE_ENDPOINTS__.apiHost

export interface IsdkConfigs {
  lang: string
  gameId: string
  pkgId: string
  clientId: string
  clientSecret: string
}

/** Settings of the maker's login script (domestic edition). */
export const isdkConfigs: IsdkConfigs = {
  lang: 'zh-Hans',
  gameId: 'nm',
  pkgId: 'nmpc',
  clientId: 'n0lum0xle7desk9pet4c1ick',
  clientSecret: 'q8r2w6t4y1u3i5o7p9a0s2d4',
}

export const isdkSrc = `${__NOLU_SERVICE_ENDPOINTS__.isdkHost}/pro/web-sdk/1.x/fz-sdk.js`
export const isdkCss = `${__NOLU_SERVICE_ENDPOINTS__.isdkHost}/pro/web-sdk/1.x/style.css`

export const TRACK_EVENT_ID = '20028'
export const TRACK_EVENT_NAME = 'oru_nolumoxle'

export const fendraldataAppId: string = __NOLU_SERVICE_ENDPOINTS__.analyticsAppId
export const fendraldataServerUrl: string = __NOLU_SERVICE_ENDPOINTS__.analyticsServerUrl

export interface FendraldataConfig {
  appId: string
  xDataAppId: string
  serverUrl: string
  autoTrack: { pageShow: boolean; pageHide: boolean }
}

export const fendraldataConfig: FendraldataConfig = {
  appId: fendraldataAppId,
  xDataAppId: fendraldataAppId,
  serverUrl: fendraldataServerUrl,
  autoTrack: { pageShow: false, pageHide: false },
}

/** The API host with one trailing "/" removed, for the services that append absolute paths. */
export function apiHostBase(host: string = ApiHost): string {
  return host.endsWith('/') ? host.slice(0, -1) : host
}
