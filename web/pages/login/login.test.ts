import { describe, expect, it } from 'vitest'
import { createLoginWindowHide } from './loginWindowHide'
import { serverLabel } from './roleSelect'
import { digitsOnly, isCode, isUid, remainingSeconds, tooOftenWait } from './uidLoginRules'

function fakeClock() {
  let now = 0
  const timers = new Map<number, { at: number; task: () => void }>()
  let next = 1
  return {
    setTimeout: (task: () => void, ms: number) => {
      timers.set(next, { at: now + ms, task })
      return next++
    },
    clearTimeout: (id: unknown) => void timers.delete(id as number),
    advance(ms: number) {
      now += ms
      for (const [id, timer] of [...timers]) {
        if (timer.at <= now) {
          timers.delete(id)
          timer.task()
        }
      }
    },
  }
}

type Hide = ReturnType<typeof createLoginWindowHide>
type Clock = ReturnType<typeof fakeClock>
type Win = ReturnType<typeof fakeWindow>

/** A login window, shown until a close is carried out; a held close waits for `carryOut`. */
function fakeWindow(options: { holdCloses?: boolean } = {}) {
  const held: Array<() => void> = []
  const win = {
    shown: true,
    closes: 0,
    shows: 0,
    deps: {
      close: () =>
        new Promise<void>((resolve) => {
          win.closes += 1
          const carryOut = () => ((win.shown = false), resolve())
          if (options.holdCloses) held.push(carryOut)
          else carryOut()
        }),
      isShown: async () => win.shown,
      show: async () => void ((win.shown = true), (win.shows += 1)),
    },
    carryOut: () => held.splice(0).forEach((carryOut) => carryOut()),
  }
  return win
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0))

describe('the login window hide', () => {
  it.each([
    ['closed signal hides after 120 ms', (h: Hide, c: Clock) => (h.overlay(false), c.advance(119)), 0, 1],
    ['an open signal cancels a pending hide', (h: Hide) => (h.overlay(false), h.overlay(true)), 0, 0],
    ['a new request cancels a pending hide', (h: Hide) => (h.overlay(false), h.request()), 0, 0],
    ['the last of two signals decides', (h: Hide, c: Clock) => (h.overlay(false), c.advance(100), h.overlay(false), c.advance(100)), 0, 1],
    ['a success hides at once', (h: Hide) => (h.overlay(false), h.loginSucceeded()), 1, 1],
  ] as const)('%s', async (_name, act, closedAtOnce, closedLater) => {
    const clock = fakeClock()
    const win = fakeWindow()
    const hide = createLoginWindowHide({ ...win.deps, setTimeout: clock.setTimeout, clearTimeout: clock.clearTimeout })
    act(hide, clock)
    expect(win.closes).toBe(closedAtOnce)
    clock.advance(1000)
    await settled()
    expect([win.closes, win.shows]).toEqual([closedLater, 0])
  })

  // A close of the page is sent, then the native side shows the window for a request and carries
  // the close out after that show.
  it.each([
    ['a request after the close was carried out shows the window again', (h: Hide, w: Win) => (w.carryOut(), h.request()), true, 1],
    ['a request while the close is on its way shows the window once it is done', (h: Hide, w: Win) => (h.request(), w.carryOut()), true, 1],
    ['a hide decided after the request stands', (h: Hide, w: Win, c: Clock) => (h.request(), h.overlay(false), c.advance(120), w.carryOut()), false, 0],
    ['a success after the request hides', (h: Hide, w: Win) => (h.request(), h.loginSucceeded(), w.carryOut()), false, 0],
  ] as const)('%s', async (_name, act, shownAtEnd, shows) => {
    const clock = fakeClock()
    const win = fakeWindow({ holdCloses: true })
    const hide = createLoginWindowHide({ ...win.deps, setTimeout: clock.setTimeout, clearTimeout: clock.clearTimeout })
    hide.overlay(false)
    clock.advance(120)
    expect(win.closes).toBe(1)
    act(hide, win, clock)
    await settled()
    win.carryOut()
    await settled()
    expect([win.shown, win.shows]).toEqual([shownAtEnd, shows])
  })
})

describe('the UID form rules', () => {
  it.each([
    ['12a34', '1234'],
    [' 9 8-7 ', '987'],
    ['１２３', ''],
  ])('filters %j to %j', (raw, kept) => {
    expect(digitsOnly(raw)).toBe(kept)
  })

  it.each([
    ['12345678', false],
    ['123456789', true],
    ['1234567890', true],
  ])('UID %s valid: %s', (uid, valid) => {
    expect(isUid(uid)).toBe(valid)
  })

  it('a code is exactly six digits', () => {
    expect([isCode('123456'), isCode('12345'), isCode('1234567'), isCode('12345a')]).toEqual([true, false, false, false])
  })

  it.each([
    ['', 0],
    ['60000', 40],
    ['20000', 0],
    ['junk', 0],
    ['20001', 1],
  ])('a stored end %j leaves %d s at 20 s', (end, seconds) => {
    expect(remainingSeconds(end, 20_000)).toBe(seconds)
  })

  it.each([
    ['no countdown stored: 15 minutes', '', 1_000, { end: 901_000, seconds: 900, minutesPart: 15, secondsPart: 0 }],
    ['a running countdown is kept', '95500', 1_000, { end: 95_500, seconds: 95, minutesPart: 1, secondsPart: 34 }],
    ['a past end starts 15 minutes', '500', 1_000, { end: 901_000, seconds: 900, minutesPart: 15, secondsPart: 0 }],
  ])('too often: %s', (_name, end, now, expected) => {
    expect(tooOftenWait(end, now)).toEqual(expected)
  })
})

describe('server labels', () => {
  it('takes the fixed table, else the id', () => {
    const t = (key: string) => `<${key}>`
    expect(serverLabel('919752ae5ea09c1ced910dd668a63ffb', t)).toBe('<server.serverHMT>')
    expect(serverLabel('e2cbdad7edbf0d6adf477fce250bf0ea', t)).toBe('<server.serverHMT>')
    expect(serverLabel('new-server', t)).toBe('new-server')
    expect(serverLabel('__proto__', t)).toBe('__proto__')
  })
})
