import { describe, expect, it, vi } from 'vitest'
import { ID_FORM, STORE, images, sentRecords, started, useFreshPage } from './instance.fake'
import { librarySettings } from './librarySettings'

useFreshPage()

describe('one device id for pages that start together', () => {
  it('each page proposes an id; the first proposal wins, and events wait for it', async () => {
    const claims: string[] = []
    let release: () => void = () => {}
    const gate = new Promise<void>((resolve) => (release = resolve))
    librarySettings.arbiter = () => ({
      async claim(_name, candidate) {
        claims.push(candidate)
        await gate
        return claims[0]!
      },
    })
    const pages = [started(), started(), started()]
    for (const page of pages) page.track('early_event')
    expect(images).toHaveLength(0)
    expect(localStorage.getItem(STORE)).toBeNull()
    release()
    await vi.waitFor(() => expect(images).toHaveLength(3))
    const ids = new Set(sentRecords().map(({ record }) => (record.data[0] as { properties: { '#device_id': string } }).properties['#device_id']))
    expect([...ids]).toEqual([claims[0]])
    for (const page of pages) expect(page.getDeviceId()).toBe(claims[0])
    expect(JSON.parse(localStorage.getItem(STORE)!).device_id).toBe(claims[0])
  })

  it('an arbiter that fails leaves the page its own id', async () => {
    librarySettings.arbiter = () => ({ claim: () => Promise.reject(new Error('no database')) })
    const sdk = started()
    await vi.waitFor(() => expect(sdk.getDeviceId()).toMatch(ID_FORM))
  })
})
