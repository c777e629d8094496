import { describe, expect, it } from 'vitest'
import { openWindow, run, sends, toastWorldPerTest } from './toastWorld.fake'
import { handleToastPayload } from './receive'

const w = toastWorldPerTest()

describe('receiving', () => {
  it.each<[string, unknown, Array<[string, number]>, number]>([
    ['a payload without a text', { delay: 100, token: 't1' }, [], 0],
    ['a payload with an empty text', { message: '', delay: 100, token: 't1' }, [], 0],
    ['a payload with only blanks', { message: '  \n', delay: 100, token: 't1' }, [], 0],
    ['a zero delay', { message: 'a', delay: 0, token: 't2' }, [['a', 2000]], 1],
    ['a delay that is not a number', { message: 'b', delay: 'soon', token: 't3' }, [['b', 2000]], 1],
    ['no token', { message: 'c', delay: 700 }, [['c', 700]], 0],
  ])('%s', async (_case, payload, shown, acks) => {
    const toast = openWindow(w, 'toast', false)
    handleToastPayload(toast.relay, payload)
    await run(w)
    expect(toast.shown).toEqual(shown)
    expect(sends(w, 'plim-toast-ack')).toHaveLength(acks)
  })

  it('a repeat of a token is only acknowledged, until the token expires', async () => {
    const toast = openWindow(w, 'toast', false)
    const payload = { message: 'x', delay: 1000, token: 'same' }
    handleToastPayload(toast.relay, payload)
    handleToastPayload(toast.relay, payload)
    await run(w, 2499)
    handleToastPayload(toast.relay, payload)
    expect(toast.shown).toHaveLength(1)
    await run(w, 1)
    handleToastPayload(toast.relay, payload)
    expect(toast.shown).toHaveLength(2)
    expect(sends(w, 'plim-toast-ack')).toHaveLength(4)
  })
})
