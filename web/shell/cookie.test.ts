import { afterEach, describe, expect, it, vi } from 'vitest'
import { getCookie, setCookie } from './cookie'
import { debounce, throttle } from './timing'

afterEach(() => vi.useRealTimers())

describe('getCookie', () => {
  it.each([
    ['fendral_lang=zh-tw; other=1', 'lang', 'zh-tw'],
    ['a=1;   fendral_infoToken=abc%20def; fendral_infoToken=second', 'infoToken', 'abc%20def'],
    ['lang=en; fendral_language=x', 'lang', null],
    ['fendral_lang=', 'lang', ''],
    ['', 'lang', null],
  ])('in %j reads %s as %j', (cookie, name, value) => {
    expect(getCookie(name, { cookie })).toBe(value)
  })
})

describe('setCookie', () => {
  it('writes the prefixed cookie unencoded with its expiry and attributes', () => {
    const jar = { cookie: '' }
    setCookie('lang', 'zh-tw', 365, jar, Date.UTC(2025, 0, 1))
    expect(jar.cookie).toBe('fendral_lang=zh-tw; expires=Thu, 01 Jan 2026 00:00:00 GMT; path=/; SameSite=None; Secure')
    setCookie('infoToken', '', -1, jar, Date.UTC(2025, 0, 1))
    expect(jar.cookie).toBe('fendral_infoToken=; expires=Tue, 31 Dec 2024 00:00:00 GMT; path=/; SameSite=None; Secure')
  })
})

describe('throttle and debounce', () => {
  it('throttle drops calls until more than the interval has passed, keeping this and arguments', () => {
    vi.useFakeTimers({ now: 10_000 })
    const seen: Array<[unknown, number]> = []
    const target = {
      name: 'target',
      run: throttle(function (this: { name: string }, n: number) {
        seen.push([this.name, n])
      }, 100),
    }
    target.run(1)
    vi.advanceTimersByTime(100)
    target.run(2)
    vi.advanceTimersByTime(1)
    target.run(3)
    expect(seen).toEqual([
      ['target', 1],
      ['target', 3],
    ])
  })

  it('debounce calls once with the last arguments after a quiet interval', () => {
    vi.useFakeTimers()
    const fn = vi.fn()
    const run = debounce(fn, 200)
    run('a')
    vi.advanceTimersByTime(150)
    run('b')
    vi.advanceTimersByTime(199)
    expect(fn).not.toHaveBeenCalled()
    vi.advanceTimersByTime(1)
    expect(fn).toHaveBeenCalledExactlyOnceWith('b')
  })
})
