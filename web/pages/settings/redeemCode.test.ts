import { describe, expect, it, vi } from 'vitest'
import { ApiBusinessError } from '../../services/apiErrors'
import { parseApiErrorCode } from '../../services/errcode'
import { createRedeemCode, type RedeemDeps } from './redeemCode'

function setUp(options: { loggedIn?: boolean; reply?: () => Promise<unknown> } = {}) {
  const log: string[] = []
  const requests: string[] = []
  const deps: RedeemDeps = {
    isLoggedIn: () => options.loggedIn ?? true,
    closePanel: async () => (log.push('close'), true),
    openLoginFlow: () => void log.push('login'),
    redeemUse: (code) => (requests.push(code), (options.reply ?? (async () => ({ code: 0 })))()),
    businessCode: parseApiErrorCode,
    showApiErrorToast: () => void log.push('error-toast'),
    reportAlert: (key) => void log.push(`alert ${key}`),
    toast: (text) => void log.push(`toast ${text}`),
    text: (key) => `<${key}>`,
    emitRedeemSuccess: async () => void log.push('redeem-success'),
    trackClick: () => void log.push('track click'),
    trackSuccess: (code) => void log.push(`track succ ${code}`),
    trackFailure: (code) => void log.push(`track fail ${code}`),
  }
  return { redeem: createRedeemCode(deps), log, requests }
}

describe('redemption', () => {
  it.each([
    ['a guest goes to the login window', { loggedIn: false }, 'CODE', ['track click', 'close', 'login'], []],
    ['blanks send nothing', {}, '   ', ['track click', 'toast <setting_code_placeholder>', 'track fail code_required'], []],
    ['success', {}, ' NOLU-GIFT ', ['track click', 'track succ NOLU-GIFT', 'toast <setting_redeem_success>', 'redeem-success'], ['NOLU-GIFT']],
    [
      'a business refusal',
      { reply: () => Promise.reject(new ApiBusinessError(60004, 'bad')) },
      'X',
      ['track click', 'track fail 60004', 'error-toast'],
      ['X'],
    ],
    [
      'a transport failure counts the alert',
      { reply: () => Promise.reject(new Error('Network Error')) },
      'X',
      ['track click', 'track fail api_error', 'alert redeem:submit_failed', 'error-toast'],
      ['X'],
    ],
  ])('%s', async (_name, options, code, log, requests) => {
    const t = setUp(options)
    t.redeem.code.value = code
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    await t.redeem.submit()
    warn.mockRestore()
    expect(t.log).toEqual(log)
    expect(t.requests).toEqual(requests)
    expect(t.redeem.redeeming.value).toBe(false)
    expect(t.redeem.code.value).toBe(_name === 'success' ? '' : code)
  })

  it('a second submit while one runs is ignored', async () => {
    let release: (value: unknown) => void = () => {}
    const t = setUp({ reply: () => new Promise((resolve) => (release = resolve)) })
    t.redeem.code.value = 'A'
    const first = t.redeem.submit()
    await t.redeem.submit()
    release({ code: 0 })
    await first
    expect(t.requests).toEqual(['A'])
  })
})
