import { describe, expect, it, vi } from 'vitest'
import type { UpdateCheckResult, UpdateHandle } from '../../services/appUpdate'
import { createVersionCheck, type VersionCheckDeps } from './versionCheck'

const UPDATE = { version: '2.0.0', rid: 1, currentVersion: '1.0.0', date: null, body: 'notes', rawJson: null } as unknown as UpdateHandle

function setUp(check: () => Promise<UpdateCheckResult>, enabled = true) {
  const log: string[] = []
  const deps: VersionCheckDeps = {
    enabled,
    check,
    formatNotes: () => 'formatted',
    buildDetail: async (input) => (log.push(`detail ${input.currentVersion}->${input.newVersion} ${input.notes}`), { ...input, notes: input.notes }),
    notify: async () => void log.push('notify'),
    text: (key, values) => (values ? `${key}:${JSON.stringify(values)}` : key),
    trackCheck: () => void log.push('track check'),
    trackSuccess: () => void log.push('track succ'),
    trackFailure: (code) => void log.push(`track fail ${code}`),
  }
  return { flow: createVersionCheck(deps), log }
}

describe('the update check of the settings tab', () => {
  it.each([
    ['none', async () => ({ kind: 'none', currentVersion: '1.0.0' }) as UpdateCheckResult, 'setting_version_latest:{"version":"1.0.0"}', ['track check', 'track succ']],
    ['error', async () => ({ kind: 'error', message: 'boom' }) as UpdateCheckResult, 'setting_version_check_failed', ['track check', 'track fail check_failed']],
    ['disabled', async () => ({ kind: 'disabled' }) as UpdateCheckResult, 'setting_version_disabled', ['track check', 'track fail updater_disabled']],
    [
      'available',
      async () => ({ kind: 'available', currentVersion: '1.0.0', update: UPDATE }) as UpdateCheckResult,
      'setting_version_new_confirm:{"version":"2.0.0"}',
      ['track check', 'track succ', 'detail 1.0.0->2.0.0 formatted', 'notify'],
    ],
    ['a thrown error', () => Promise.reject(new Error('offline')), 'setting_version_update_failed:{"message":"offline"}', ['track check', 'track fail api_error']],
    ['a thrown non-error', () => Promise.reject('odd'), 'setting_version_update_fail', ['track check', 'track fail api_error']],
  ])('%s', async (_name, check, status, log) => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const { flow, log: seen } = setUp(check)
    await flow.run()
    expect(flow.status.value).toBe(status)
    expect(seen).toEqual(log)
    expect(flow.checking.value).toBe(false)
    vi.restoreAllMocks()
  })

  it('runs one check at a time and none while the updater is off', async () => {
    let release: (result: UpdateCheckResult) => void = () => {}
    const { flow, log } = setUp(() => new Promise((resolve) => (release = resolve)))
    const first = flow.run()
    expect(flow.status.value).toBe('setting_version_checking')
    await flow.run()
    release({ kind: 'none', currentVersion: '1' })
    await first
    expect(log.filter((l) => l === 'track check')).toHaveLength(1)
    const off = setUp(async () => ({ kind: 'none', currentVersion: '1' }), false)
    await off.flow.run()
    expect(off.log).toEqual([])
  })
})
