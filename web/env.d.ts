/// <reference types="vite/client" />

declare module '*.vue' {
  import type { DefineComponent } from 'vue'
  const component: DefineComponent<object, object, unknown>
  export default component
}

/** Edition fixed at build time: "global" or "cn". */
declare const __NOLU_EDITION__: 'global' | 'cn'

/** Service endpoints fixed at build time (see buildSettings.ts). */
declare const __NOLU_SERVICE_ENDPOINTS__: {
  apiHost: string
  analyticsServerUrl: string
  analyticsAppId: string
  isdkHost: string
  foreignAuthPageUrl: string
  agreementHost: string
}
