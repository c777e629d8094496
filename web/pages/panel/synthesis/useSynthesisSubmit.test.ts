import { describe, expect, it, vi } from 'vitest'
import { ApiBusinessError } from '../../../services/apiErrors'
import { parseApiErrorCode } from '../../../services/errcode'
import { SYNTHESIS_MODE_TABS, type Slots } from './synthesisRules'
import { useSynthesisSubmit, type SynthesisResult, type SynthesisSubmitDeps } from './useSynthesisSubmit'

const [LEVEL_UP, SAME_LEVEL] = SYNTHESIS_MODE_TABS as [(typeof SYNTHESIS_MODE_TABS)[0], (typeof SYNTHESIS_MODE_TABS)[0]]
const REPLY: SynthesisResult = { asset_id: 4001, asset_name: 'role_1502_1003.png', asset_type: 'character_skin', rarity_type: ' Epic ' }

function setUp(options: { loggedIn?: boolean; reply?: () => Promise<SynthesisResult> } = {}) {
  const log: string[] = []
  const requests: Array<[number, number[]]> = []
  const deps: SynthesisSubmitDeps = {
    isLoggedIn: () => options.loggedIn ?? true,
    requestLogin: () => void log.push('login'),
    synthesize: (modeIndex, ids) => (requests.push([modeIndex, ids]), (options.reply ?? (async () => REPLY))()),
    businessCode: parseApiErrorCode,
    showApiErrorToast: () => void log.push('error-toast'),
    reportAlert: (key) => void log.push(`alert ${key}`),
    trackClick: (mode) => void log.push(`track click ${mode}`),
    trackSuccess: (mode, item) => void log.push(`track succ ${mode} ${item.itemId} ${item.itemRarity} ${item.itemType}`),
    trackFailure: (mode, reason) => void log.push(`track fail ${mode} ${reason}`),
  }
  return { synthesis: useSynthesisSubmit(deps), log, requests }
}

const FULL_SAME: Slots = [7, 7, 8, 8, 9]

describe('sending a synthesis', () => {
  it.each([
    ['a guest goes to the login window', { loggedIn: false }, LEVEL_UP, ['track click level_up', 'login'], [], 0],
    ['a level-up', {}, LEVEL_UP, ['track click level_up', 'track succ level_up 4001 epic character_skin', 'succeeded'], [[0, [7, 7, 8, 8, 9]]], 1],
    ['a same-level exchange', {}, SAME_LEVEL, ['track click same_level', 'track succ same_level 4001 epic character_skin', 'succeeded'], [[1, [7, 7, 8, 8, 9]]], 1],
    [
      'a business refusal',
      { reply: () => Promise.reject(new ApiBusinessError(50002, 'mixed')) },
      SAME_LEVEL,
      ['track click same_level', 'alert synthesis:same_level_failed', 'track fail same_level 50002', 'error-toast'],
      [[1, [7, 7, 8, 8, 9]]],
      0,
    ],
    [
      'a transport failure',
      { reply: () => Promise.reject(new Error('Network Error')) },
      LEVEL_UP,
      ['track click level_up', 'alert synthesis:level_up_failed', 'track fail level_up api_error', 'error-toast'],
      [[0, [7, 7, 8, 8, 9]]],
      0,
    ],
  ])('%s', async (_name, options, mode, log, requests, successes) => {
    const t = setUp(options)
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    await t.synthesis.submit(mode, FULL_SAME, () => void t.log.push('succeeded'))
    warn.mockRestore()
    expect(t.log).toEqual(log)
    expect(t.requests).toEqual(requests)
    expect(t.synthesis.successes.value).toBe(successes)
    expect(t.synthesis.result.value).toEqual(successes === 1 ? { ...REPLY, rarity_type: 'epic' } : null)
    expect(t.synthesis.submitting.value).toBe(false)
  })

  it('runs one request at a time; the slots are emptied while it still counts as running', async () => {
    let release: (reply: SynthesisResult) => void = () => {}
    const t = setUp({ reply: () => new Promise((resolve) => (release = resolve)) })
    const seen: boolean[] = []
    const first = t.synthesis.submit(LEVEL_UP, FULL_SAME, () => void seen.push(t.synthesis.submitting.value))
    expect(t.synthesis.submitting.value).toBe(true)
    await t.synthesis.submit(LEVEL_UP, FULL_SAME, () => void seen.push(false))
    release(REPLY)
    await first
    expect(t.requests).toHaveLength(1)
    expect(seen).toEqual([true])
    expect(t.synthesis.submitting.value).toBe(false)
  })
})
