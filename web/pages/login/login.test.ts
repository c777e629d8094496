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

describe('the login window hide', () => {
  it.each([
    ['closed signal hides after 120 ms', (h: ReturnType<typeof createLoginWindowHide>, c: ReturnType<typeof fakeClock>) => (h.overlay(false), c.advance(119)), 0, 1],
    ['an open signal cancels a pending hide', (h: ReturnType<typeof createLoginWindowHide>) => (h.overlay(false), h.overlay(true)), 0, 0],
    ['a new request cancels a pending hide', (h: ReturnType<typeof createLoginWindowHide>) => (h.overlay(false), h.cancel()), 0, 0],
    ['the last of two signals decides', (h: ReturnType<typeof createLoginWindowHide>, c: ReturnType<typeof fakeClock>) => (h.overlay(false), c.advance(100), h.overlay(false), c.advance(100)), 0, 1],
    ['a success hides at once', (h: ReturnType<typeof createLoginWindowHide>) => (h.overlay(false), h.loginSucceeded()), 1, 1],
  ] as const)('%s', (_name, act, closedAtOnce, closedLater) => {
    const clock = fakeClock()
    let closed = 0
    const hide = createLoginWindowHide({ close: () => void (closed += 1), setTimeout: clock.setTimeout, clearTimeout: clock.clearTimeout })
    act(hide, clock)
    expect(closed).toBe(closedAtOnce)
    clock.advance(1000)
    expect(closed).toBe(closedLater)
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
