import { describe, expect, it } from 'vitest'
import { createBridge } from '../shell/bridge'
import { createFakeBus } from '../shell/bus.fake'
import {
  ACCESS_TOKEN_ANSWER_EVENT,
  ACCESS_TOKEN_REQUEST_EVENT,
  answerAccessTokenRequests,
  requestAccessToken,
} from './externalAccessToken'

/** A main window holding `held` (account -> token) in memory, and a panel that holds nothing. */
function program(held: Record<string, string>) {
  const bus = createFakeBus()
  const main = createBridge(bus.window('main'))
  const panel = createBridge(bus.window('panel'))
  const answering = answerAccessTokenRequests({ bridge: main, held: (cuid) => held[cuid] ?? null })
  const ask = (cuid: string, timeoutMs = 60_000) => requestAccessToken(cuid, { bridge: panel, held: () => null, timeoutMs })
  return { bus, answering, ask }
}

describe('the access token between windows', () => {
  it("the main window answers the asking window only, with the token it holds for the asked account, and only that account's", async () => {
    const p = program({ 'c-1': 'at-1' })
    const heard: unknown[] = []
    await createBridge(p.bus.window('login')).listen(ACCESS_TOKEN_ANSWER_EVENT, (e) => heard.push(e.payload))
    await p.answering
    await expect(p.ask('c-1')).resolves.toBe('at-1')
    await expect(p.ask('c-2')).resolves.toBeNull()
    expect(p.bus.listenerCount('panel', ACCESS_TOKEN_ANSWER_EVENT)).toBe(0)
    await p.bus.idle()
    expect(heard).toEqual([])
    // A request no window sent is not answered.
    p.bus.emitFromNative(ACCESS_TOKEN_REQUEST_EVENT, { requestId: 'r-1', cuid: 'c-1', label: 'login' })
    await p.bus.idle()
    expect(p.bus.callsTo('plugin:event|emit_to').map((c) => c.args.target)).toEqual(['panel', 'panel'])
  })

  it('answers the window the program names as the sender, whatever the request says, and only the windows that ask', async () => {
    const p = program({ 'c-1': 'at-1' })
    await p.answering
    const heard: Record<string, unknown[]> = { panel: [], about: [], login: [] }
    for (const label of Object.keys(heard))
      await createBridge(p.bus.window(label)).listen(ACCESS_TOKEN_ANSWER_EVENT, (e) => heard[label]!.push(e.payload))
    const about = createBridge(p.bus.window('about'))
    await about.emit(ACCESS_TOKEN_REQUEST_EVENT, { requestId: 'r-about', cuid: 'c-1', label: 'about' })
    await createBridge(p.bus.window('panel')).emit(ACCESS_TOKEN_REQUEST_EVENT, { requestId: 'r-panel', cuid: 'c-1', label: 'about' })
    await createBridge(p.bus.window('login')).emit(ACCESS_TOKEN_REQUEST_EVENT, { requestId: 'r-login', cuid: 'c-1' })
    await p.bus.idle()
    expect(heard).toEqual({
      panel: [{ requestId: 'r-panel', cuid: 'c-1', accessToken: 'at-1' }],
      about: [],
      login: [{ requestId: 'r-login', cuid: 'c-1', accessToken: 'at-1' }],
    })
  })

  it('an answer to another request does not end the wait', async () => {
    const p = program({})
    const stop = await p.answering
    stop()
    const asked = p.ask('c-1')
    await p.bus.idle()
    p.bus.emitFromNative(ACCESS_TOKEN_ANSWER_EVENT, { requestId: 'someone-else', cuid: 'c-1', accessToken: 'at-x' })
    const [request] = p.bus.callsTo('plugin:event|emit').filter((c) => c.args.event === ACCESS_TOKEN_REQUEST_EVENT)
    const { requestId } = request!.args.payload as { requestId: string }
    p.bus.emitFromNative(ACCESS_TOKEN_ANSWER_EVENT, { requestId, cuid: 'c-1', accessToken: 'at-1' })
    await expect(asked).resolves.toBe('at-1')
  })

  it('with no window that answers (a reloaded main window) it gives none after the wait', async () => {
    const p = program({ 'c-1': 'at-1' })
    const stop = await p.answering
    stop()
    await expect(p.ask('c-1', 30)).resolves.toBeNull()
    expect(p.bus.listenerCount('panel', ACCESS_TOKEN_ANSWER_EVENT)).toBe(0)
  })

  it("a window's own token is used without asking", async () => {
    const bus = createFakeBus()
    const token = await requestAccessToken('c-1', { bridge: createBridge(bus.window('main')), held: () => 'own' })
    expect(token).toBe('own')
    expect(bus.calls).toEqual([])
  })
})
