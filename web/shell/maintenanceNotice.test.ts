import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createBridge, setBridge } from './bridge'
import { createFakeBus, type FakeBus } from './bus.fake'
import { openMaintenanceNotice, parseMaintenancePayload, resetMaintenanceNoticeState } from './maintenanceNotice'

describe('parsing a 601 body', () => {
  it.each<[string, unknown, unknown]>([
    [
      'a full JSON text',
      JSON.stringify({ assets_host: 'https://cdn.example/assets//', 'title-group': 'web', 'title-key': ' maintenance_title ', 'content-group': 'web', 'content-key': 'maintenance.body-2' }),
      { assetsHost: 'https://cdn.example/assets', titleGroup: 'web', titleKey: 'maintenance_title', contentGroup: 'web', contentKey: 'maintenance.body-2' },
    ],
    ['an object already parsed', { 'title-key': 'k' }, { titleKey: 'k' }],
    ['another scheme', { assets_host: 'ftp://cdn.example' }, {}],
    ['a relative host', { assets_host: '/assets' }, {}],
    ['another group', { 'title-group': 'app', 'content-group': 'WEB' }, {}],
    ['a bad key', { 'title-key': 'a b', 'content-key': 'x'.repeat(129) }, {}],
    ['a list', '[1]', null],
    ['a JSON null', 'null', null],
  ])('%s', async (_case, body, payload) => {
    expect(await parseMaintenancePayload(body)).toEqual(payload)
  })

  it('reads bytes and blobs as UTF-8 JSON', async () => {
    const text = JSON.stringify({ 'content-key': 'notice' })
    expect(await parseMaintenancePayload(new TextEncoder().encode(text))).toEqual({ contentKey: 'notice' })
    expect(await parseMaintenancePayload(new TextEncoder().encode(text).buffer)).toEqual({ contentKey: 'notice' })
    expect(await parseMaintenancePayload(new Blob([text]))).toEqual({ contentKey: 'notice' })
  })

  it('an unreadable body gives no payload and a warning', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    expect(await parseMaintenancePayload('<html>maintenance</html>')).toBeNull()
    expect(warn).toHaveBeenCalledWith('[maintenance-notice] invalid response body; using local text')
  })
})

describe('asking for the notice', () => {
  let bus: FakeBus
  const opened = () => bus.callsTo('open_maintenance_notice').map((c) => c.args.payload)

  beforeEach(() => {
    resetMaintenanceNoticeState()
    bus = createFakeBus()
    bus.handle('open_maintenance_notice', () => null)
    setBridge(createBridge(bus.window('main')))
    vi.spyOn(console, 'warn').mockImplementation(() => {})
  })

  afterEach(() => {
    setBridge(null)
    vi.restoreAllMocks()
  })

  async function answer(body: unknown) {
    openMaintenanceNotice(body)
    await new Promise((resolve) => setTimeout(resolve, 5))
    await bus.idle()
  }

  it('opens once for the same body, again for a new usable one', async () => {
    await answer('{"title-key":"a"}')
    await answer('{"title-key":"a"}')
    await answer('garbage')
    await answer('{"title-key":"b"}')
    expect(opened()).toEqual([{ titleKey: 'a' }, { titleKey: 'b' }])
  })

  it('opens with null for an unreadable body, then again with a readable one', async () => {
    await answer('garbage')
    await answer('garbage')
    await answer({ 'content-key': 'c' })
    expect(opened()).toEqual([null, { contentKey: 'c' }])
  })

  it('tries again on the next answer after a failed request', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    bus.handle('open_maintenance_notice', () => {
      throw 'no update window'
    })
    await answer('{}')
    bus.handle('open_maintenance_notice', () => null)
    await answer('{}')
    expect(error).toHaveBeenCalledWith('[maintenance-notice] open failed', 'no update window')
    expect(bus.callsTo('open_maintenance_notice')).toHaveLength(2)
  })
})
