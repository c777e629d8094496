// @vitest-environment node
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import { appDefines, contentSecurityPolicy, nativeBuildSettings, serviceEndpoints } from '../../buildSettings'

// A release page build names the real service over https, wherever it is
// built from (CMake or `npm run build` alone); a test build keeps the stand-in.

const RELEASE: Record<string, string> = {
  NOLU_RELEASE: '1',
  NOLU_API_HOST: 'https://api.nolu-moxle.example/',
  NOLU_ANALYTICS_URL: 'https://collector.nolu-moxle.example/',
  NOLU_OVERSEAS_AUTH_PAGE: 'https://login.nolu-moxle.example/login/',
  NOLU_AGREEMENT_HOST: 'https://agreement.nolu-moxle.example',
  NOLU_ISDK_HOST: '//isdk.nolu-moxle.example',
}
const ENDPOINTS = Object.keys(RELEASE).filter((name) => name !== 'NOLU_RELEASE')
/** The hosts the release configuration is held to as well (cmake/ReleaseEndpoints.cmake). */
const HOSTS = JSON.parse(readFileSync(new URL('../../../tests/build_kind/endpoint_hosts.json', import.meta.url), 'utf8')) as Record<
  'service' | 'thisMachine' | 'malformed',
  string[]
>

/** What a page build with this environment says when it refuses, or '' when it builds. */
function refusal(env: Record<string, string>): string {
  try {
    appDefines(env)
    contentSecurityPolicy(env)
    nativeBuildSettings(env)
    return ''
  } catch (error) {
    return (error as Error).message
  }
}

describe('a release page build', () => {
  it('is refused without its endpoints, naming every one its edition uses', () => {
    for (const edition of ['global', 'cn']) {
      const message = refusal({ NOLU_RELEASE: '1', NOLU_EDITION: edition })
      expect(message).toContain('NOLU_RELEASE')
      for (const name of ENDPOINTS.filter((n) => n !== 'NOLU_ISDK_HOST')) expect(message).toContain(`${name} is not set`)
      // Only the domestic edition loads the login script from its host.
      if (edition === 'cn') expect(message).toContain('NOLU_ISDK_HOST is not set')
      else expect(message).not.toContain('NOLU_ISDK_HOST')
    }
    const { NOLU_ISDK_HOST: _, ...withoutScriptHost } = RELEASE
    expect(refusal(withoutScriptHost)).toBe('')
    expect(refusal({ ...withoutScriptHost, NOLU_EDITION: 'cn' })).toContain('NOLU_ISDK_HOST is not set')
  })

  it.each(HOSTS.thisMachine)('is refused with this machine as %s, however spelled', (host) => {
    const settings: [string, string][] = [
      ['NOLU_API_HOST', `https://${host}/`],
      ['NOLU_ANALYTICS_URL', `https://${host}:8443/collect`],
      ['NOLU_ISDK_HOST', `//${host}`],
    ]
    for (const [name, value] of settings) {
      const message = refusal({ ...RELEASE, NOLU_EDITION: 'cn', [name]: value })
      expect(message).toContain(`${name} names a loopback host`)
    }
  })

  it.each(HOSTS.malformed)('is refused with the malformed host %s', (host) => {
    expect(refusal({ ...RELEASE, NOLU_API_HOST: `https://${host}/` })).toContain('NOLU_API_HOST is not an https address')
    expect(refusal({ ...RELEASE, NOLU_ISDK_HOST: `//${host}` })).toContain('NOLU_ISDK_HOST is not a protocol-relative host')
  })

  it.each(HOSTS.service)('carries the service host %s', (host) => {
    expect(refusal({ ...RELEASE, NOLU_API_HOST: `https://${host}/`, NOLU_AGREEMENT_HOST: `https://${host}` })).toBe('')
  })

  it.each([
    ['NOLU_API_HOST', 'http://api.nolu-moxle.example/', 'is not an https address'],
    ['NOLU_ANALYTICS_URL', 'http://collector.nolu-moxle.example/', 'is not an https address'],
    ['NOLU_OVERSEAS_AUTH_PAGE', 'http://login.nolu-moxle.example/login/', 'is not an https address'],
    ['NOLU_AGREEMENT_HOST', 'http://agreement.nolu-moxle.example', 'is not an https address'],
    ['NOLU_AGREEMENT_HOST', 'ws://agreement.nolu-moxle.example', 'is not an https address'],
    ['NOLU_ISDK_HOST', 'http://isdk.nolu-moxle.example', 'is not a protocol-relative host'],
    ['NOLU_ISDK_HOST', '//isdk.nolu-moxle.example/pro', 'is not a protocol-relative host'],
    ['NOLU_API_HOST', 'https://127.0.0.1:47310/', 'names a loopback host'],
    ['NOLU_ANALYTICS_URL', 'https://localhost:8443/', 'names a loopback host'],
    ['NOLU_OVERSEAS_AUTH_PAGE', 'https://[::1]/login/', 'names a loopback host'],
    ['NOLU_AGREEMENT_HOST', 'https://127.1.2.3', 'names a loopback host'],
    ['NOLU_ISDK_HOST', '//localhost', 'names a loopback host'],
    ['NOLU_API_HOST', 'not an address', 'is not an https address'],
  ])('is refused with %s=%s', (name, value, problem) => {
    const message = refusal({ ...RELEASE, [name]: value })
    expect(message).toContain(`${name} ${problem}`)
    for (const other of ENDPOINTS.filter((n) => n !== name)) expect(message).not.toContain(other)
  })

  it('carries the configured service and no loopback address', () => {
    expect(refusal(RELEASE)).toBe('')
    expect(serviceEndpoints(RELEASE)).toMatchObject({
      apiHost: RELEASE.NOLU_API_HOST,
      analyticsServerUrl: RELEASE.NOLU_ANALYTICS_URL,
      foreignAuthPageUrl: RELEASE.NOLU_OVERSEAS_AUTH_PAGE,
      agreementHost: RELEASE.NOLU_AGREEMENT_HOST,
      isdkHost: RELEASE.NOLU_ISDK_HOST,
    })
    for (const edition of ['global', 'cn']) {
      const policy = contentSecurityPolicy({ ...RELEASE, NOLU_EDITION: edition })
      expect(policy).not.toMatch(/127\.|localhost|\[::1\]|http:|ws:/)
      const connect = policy.split('; ').find((directive) => directive.startsWith('connect-src '))!.split(' ')
      expect(connect).toEqual(expect.arrayContaining(['https://api.nolu-moxle.example', 'wss://api.nolu-moxle.example', 'https://collector.nolu-moxle.example']))
      if (edition === 'cn') expect(policy).toContain("script-src 'self' https://isdk.nolu-moxle.example")
    }
    expect(nativeBuildSettings(RELEASE)).toEqual({
      analyticsCollector: 'https://collector.nolu-moxle.example',
      apiHost: 'https://api.nolu-moxle.example',
    })
  })
})

describe('a test page build', () => {
  it('talks to the stand-in on the loopback host unless told otherwise', () => {
    expect(serviceEndpoints({}).apiHost).toBe('http://127.0.0.1:47310/')
    expect(contentSecurityPolicy({})).toContain('ws://127.0.0.1:*')
    expect(refusal({ NOLU_API_HOST: 'http://127.0.0.1:5000/' })).toBe('')
  })
})
