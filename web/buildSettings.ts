// Build settings shared by the Vite build, the dev server and the test
// configurations: the edition, the service endpoints and the translation
// library's build. Endpoints come from the environment so that a release build
// names the real service while local and test builds use the stand-in. A
// release build (NOLU_RELEASE set, as CMake passes it) must name every
// endpoint its edition uses, each over https on a host that is not this
// machine's: a loopback port is anyone's to take on a shared machine.

import { fileURLToPath } from 'node:url'

/** Port the stand-in service (tools/standin) listens on when none is chosen. */
export const STANDIN_DEFAULT_PORT = 47310

export interface ServiceEndpoints {
  /** Base URL of the REST service (also its health request and failure-counter API). */
  apiHost: string
  /** Base URL of the analytics collector. */
  analyticsServerUrl: string
  /** Project id at the analytics collector: 32 lower-case hexadecimal characters. */
  analyticsAppId: string
  /** Protocol-relative host of the domestic login script and its style sheet. */
  isdkHost: string
  /** The external login page of the global edition's browser login. */
  foreignAuthPageUrl: string
  /** Scheme and host of the maker's agreement service (terms of use, privacy policy). */
  agreementHost: string
}

type Env = Record<string, string | undefined>

function setting(env: Env, name: string, fallback: string): string {
  const value = env[name]?.trim()
  return value ? value : fallback
}

/**
 * The settings a release build must give, each naming the real service; the
 * login script's host only where the edition loads the script (the domestic
 * one), though one given to the other edition is held to the same rule.
 */
const RELEASE_ENDPOINT_SETTINGS = ['NOLU_API_HOST', 'NOLU_ANALYTICS_URL', 'NOLU_OVERSEAS_AUTH_PAGE', 'NOLU_AGREEMENT_HOST', 'NOLU_ISDK_HOST'] as const

/** Any non-empty NOLU_RELEASE, as for scripts/build.sh. */
function isReleaseBuild(env: Env): boolean {
  return Boolean(env.NOLU_RELEASE?.trim())
}

/**
 * Whether a host, as a URL spells it (IPv4 dotted, IPv6 compressed, names in
 * lower case), is this machine: the loopback block, the unspecified address,
 * localhost and the names under it, and their IPv6 forms.
 */
function isLoopbackHost(hostname: string): boolean {
  return (
    /^127\.\d+\.\d+\.\d+$/.test(hostname) ||
    hostname === '0.0.0.0' ||
    /(^|\.)localhost\.?$/.test(hostname) ||
    hostname === '[::1]' ||
    hostname === '[::]' ||
    /^\[::ffff:(7f[0-9a-f]{2}:[0-9a-f]{1,4}|0:0)\]$/.test(hostname)
  )
}

/** What is wrong with one endpoint setting of a release build, or null. */
function releaseEndpointProblem(name: (typeof RELEASE_ENDPOINT_SETTINGS)[number], value: string | undefined, env: Env): string | null {
  const text = value?.trim()
  const isdk = name === 'NOLU_ISDK_HOST'
  if (!text) return isdk && buildEdition(env) !== 'cn' ? null : `${name} is not set`
  // The login script's host is protocol-relative; the policy admits it over https alone.
  const address = isdk ? `https:${text}` : text
  const url = URL.canParse(address) ? new URL(address) : null
  const malformed = isdk ? `${name} is not a protocol-relative host (//host): ${text}` : `${name} is not an https address: ${text}`
  if (url?.protocol !== 'https:' || (isdk && !text.startsWith('//'))) return malformed
  if (isLoopbackHost(url.hostname)) return `${name} names a loopback host: ${text}`
  if (isdk && `//${url.host}` !== text.toLowerCase()) return malformed
  return null
}

export function serviceEndpoints(env: Env = process.env): ServiceEndpoints {
  if (isReleaseBuild(env)) {
    const problems = RELEASE_ENDPOINT_SETTINGS.map((name) => releaseEndpointProblem(name, env[name], env)).filter((problem) => problem !== null)
    if (problems.length > 0) throw new Error(`a release build (NOLU_RELEASE) names the real service over https: ${problems.join('; ')}`)
  }
  const standin = `http://127.0.0.1:${STANDIN_DEFAULT_PORT}/`
  const apiHost = setting(env, 'NOLU_API_HOST', standin)
  const endpoints: ServiceEndpoints = {
    apiHost,
    // The stand-in's collector answers at its root: the collector base drops any path.
    analyticsServerUrl: setting(env, 'NOLU_ANALYTICS_URL', new URL('collector/', apiHost).href),
    analyticsAppId: setting(env, 'NOLU_ANALYTICS_APP_ID', '5f0c1e2d3a4b69788796a5b4c3d2e1f0'),
    isdkHost: setting(env, 'NOLU_ISDK_HOST', '//isdk.fendral.example'),
    // The stand-in serves its login page beside its API.
    foreignAuthPageUrl: setting(env, 'NOLU_OVERSEAS_AUTH_PAGE', new URL('login/', apiHost).href),
    // The stand-in serves the agreement pages too.
    agreementHost: setting(env, 'NOLU_AGREEMENT_HOST', new URL(apiHost).origin),
  }
  for (const name of ['apiHost', 'analyticsServerUrl', 'foreignAuthPageUrl', 'agreementHost'] as const) {
    const url = new URL(endpoints[name])
    if (url.protocol !== 'https:' && url.protocol !== 'http:') throw new Error(`${name}: not an http(s) URL`)
  }
  if (!/^[0-9a-f]{32}$/.test(endpoints.analyticsAppId)) throw new Error('analyticsAppId: 32 lower-case hex digits')
  return endpoints
}

export function buildEdition(env: Env = process.env): 'global' | 'cn' {
  return env.NOLU_EDITION === 'cn' ? 'cn' : 'global'
}

/** Compile-time constants of the pages. */
export function appDefines(env: Env = process.env): Record<string, string> {
  return {
    __NOLU_EDITION__: JSON.stringify(buildEdition(env)),
    __NOLU_SERVICE_ENDPOINTS__: JSON.stringify(serviceEndpoints(env)),
    // Composition API only; remote dictionaries are plain strings, so the message compiler stays.
    __VUE_I18N_FULL_INSTALL__: 'true',
    __VUE_I18N_LEGACY_API__: 'false',
    __INTLIFY_PROD_DEVTOOLS__: 'false',
    __INTLIFY_DROP_MESSAGE_COMPILER__: 'false',
  }
}

/**
 * vue-i18n's full ES build, which registers the message compiler; without the
 * alias some resolvers pick a runtime-only build and remote texts would not compile.
 */
export const vueI18nFullBuild = fileURLToPath(new URL('./node_modules/vue-i18n/dist/vue-i18n.mjs', import.meta.url))

function origin(url: string): string {
  return new URL(url).origin
}

function isLoopback(url: string): boolean {
  return isLoopbackHost(new URL(url).hostname)
}

/**
 * The settings that native configuration may name (a program's own content
 * security policy): written beside the web build as `<outDir>.settings.json`.
 * The installer's and uninstaller's pages reach the collector and, for their
 * failure counters, the API host.
 */
export function nativeBuildSettings(env: Env = process.env): Record<string, string> {
  const endpoints = serviceEndpoints(env)
  return { analyticsCollector: origin(endpoints.analyticsServerUrl), apiHost: origin(endpoints.apiHost) }
}

/**
 * The content security policy of the built page. Asset hosts are announced by
 * the service at run time, so images and fetches may use any https host; local
 * builds also reach the stand-in on any loopback port (a release build has no
 * loopback endpoint, so its policy names no loopback address).
 */
export function contentSecurityPolicy(env: Env = process.env): string {
  const endpoints = serviceEndpoints(env)
  const services = [origin(endpoints.apiHost), origin(endpoints.analyticsServerUrl)]
  const sockets = services.map((o) => o.replace(/^http/, 'ws'))
  const loopback = isLoopback(endpoints.apiHost)
    ? ['http://127.0.0.1:*', 'ws://127.0.0.1:*', 'http://localhost:*', 'ws://localhost:*']
    : []
  const unique = (list: string[]) => [...new Set(list)].join(' ')
  const scripts = ["'self'"]
  const styles = ["'self'", "'unsafe-inline'"]
  if (buildEdition(env) === 'cn') {
    // The domestic login window loads the maker's login script from its one host.
    scripts.push(`https:${endpoints.isdkHost}`)
    styles.push(`https:${endpoints.isdkHost}`)
  }
  return [
    "default-src 'self'",
    `script-src ${unique(scripts)}`,
    `style-src ${unique(styles)}`,
    `img-src ${unique(["'self'", 'data:', 'blob:', 'https:', ...services, ...loopback])}`,
    `connect-src ${unique(["'self'", 'https:', 'wss:', ...services, ...sockets, ...loopback])}`,
    "font-src 'self' data:",
    "media-src 'self' data: blob: https:",
    "object-src 'none'",
    "base-uri 'self'",
    "form-action 'none'",
  ].join('; ')
}
