import { describe, expect, it, vi } from 'vitest'
import { APP_ID, BASE, started, useFreshPage } from './instance.fake'
import { FDAnalytics } from './FDAnalytics'

useFreshPage()

describe('init', () => {
  it.each([
    [{ appId: '' }],
    [{ appId: '   ' }],
    [{ serverUrl: '' }],
    [{ serverUrl: undefined }],
  ])('%j leaves the instance uninitialised: identity reads fail', (config) => {
    const sdk = new FDAnalytics()
    sdk.init({ ...BASE, ...config })
    expect(sdk.config).toBeUndefined()
    expect(() => sdk.getDeviceId()).toThrow()
  })

  it('a second init keeps the first configuration and only logs', () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => {})
    const sdk = started({ showLog: 'yes' })
    sdk.init({ ...BASE, appId: 'ffffffffffffffffffffffffffffffff' })
    expect(sdk.config?.appId).toBe(APP_ID)
    expect(log.mock.calls.flat()).toContain('The FendralData libraray has been initialized.')
  })

  it('removes white space from the app id, reduces the address and replaces an unknown send method', () => {
    const sdk = started({ appId: ` ${APP_ID.slice(0, 10)} ${APP_ID.slice(10)}\n`, send_method: 'pigeon' })
    expect(sdk.config?.appId).toBe(APP_ID)
    expect(sdk.config?.originalUrl).toBe('https://collector.example')
    expect(sdk.config?.serverUrl).toBe('https://collector.example/sync_js')
    expect(sdk.config?.send_method).toBe('image')
    expect(started({ mode: 'debug' }).config?.serverUrl).toBe('https://collector.example/data_debug')
  })

  it('prints the start line without the project id', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => {})
    const sdk = started({ showLog: 'on' })
    await Promise.resolve()
    const line = log.mock.calls.flat().find((l) => String(l).includes('initialize success'))
    expect(line).toBe(
      `[FendralData] Info: FDAnalytics SDK initialize success, ServerUrl = https://collector.example/sync_js, Mode = normal, DeviceId = ${sdk.getDeviceId()}, Lib = js, LibVersion = 3.0.0-alpha.4`,
    )
    expect(String(line)).not.toContain(APP_ID)
  })
})
