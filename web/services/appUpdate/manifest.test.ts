import { describe, expect, it, vi } from 'vitest'
import { checkForAppUpdate } from './check'
import { MANIFEST_URL, fakeTimersPerTest, harness } from './updateWorld.fake'
import { fetchUpdaterManifest } from './manifest'
import { setUpdaterAssetsHost } from './silent'
import { createAppUpdateState } from './state'

fakeTimersPerTest()

describe('the location file and the manifest', () => {
  /** A reply whose headers arrive and whose body then stalls until the request is aborted. */
  const stalledBody = (init?: RequestInit) =>
    new Response(
      new ReadableStream<Uint8Array>({
        start(controller) {
          controller.enqueue(new TextEncoder().encode('{"url": "https://upd'))
          init?.signal?.addEventListener('abort', () => controller.error(new DOMException('aborted', 'AbortError')))
        },
      }),
    )

  it.each(['location file', 'manifest'])('a %s whose body stalls fails at 10 s, and the next check runs', async (file) => {
    const h = harness()
    const flow = createAppUpdateState(h.deps)
    setUpdaterAssetsHost(flow, 'https://cdn.example', { triggerSilentCheck: false })
    const fetchFile = h.deps.fetch
    h.deps.fetch = async (url, init) => ((file === 'manifest' ? url === MANIFEST_URL : url.includes('latest-global_host.json')) ? stalledBody(init) : fetchFile(url, init))
    let ended = false
    const running = file === 'manifest' ? fetchUpdaterManifest(flow) : checkForAppUpdate(flow, { interactive: true })
    void running.then(() => (ended = true))
    await vi.advanceTimersByTimeAsync(9_000)
    expect(ended).toBe(false)
    await vi.advanceTimersByTimeAsync(1_000)
    expect(ended).toBe(true)
    if (file === 'manifest') expect(await running).toBeNull()
    else expect(await running).toEqual({ kind: 'error', message: expect.stringMatching(/^request timed out after 10000 ms/) })
    h.deps.fetch = fetchFile
    expect((await checkForAppUpdate(flow)).kind).toBe('available')
  })

  it('a location file over 1 MiB is refused', async () => {
    const h = harness()
    const flow = createAppUpdateState(h.deps)
    setUpdaterAssetsHost(flow, 'https://cdn.example', { triggerSilentCheck: false })
    h.deps.fetch = async () => new Response(JSON.stringify({ url: MANIFEST_URL, pad: 'x'.repeat(1024 * 1024) }))
    expect(await checkForAppUpdate(flow, { interactive: true })).toEqual({ kind: 'error', message: 'updater host body over 1048576 bytes' })
  })
})
