import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { InstallProgress } from '../../services/appUpdate'
import { classifyUpdateInstallError, useForcedAppUpdate, type ForcedUpdateDeps } from './useForcedAppUpdate'

const DETAIL = {
  currentVersion: '1.0.4',
  newVersion: '1.0.5',
  notes: 'Better pets',
  installerUrl: 'https://dl.example/s.exe',
  requiresManualDownload: false,
}

function setup(overrides: Partial<ForcedUpdateDeps> = {}) {
  const done: string[] = []
  let progress: ((p: InstallProgress) => void) | null = null
  let settle: { resolve: () => void; reject: (e: unknown) => void } | null = null
  const deps: ForcedUpdateDeps = {
    translate: (key, values) => (values ? `${key}:${Object.values(values).join(',')}` : key),
    buildDetail: async (input) => ({ ...input, installerUrl: '', requiresManualDownload: false }),
    requestInstall: (onProgress) => {
      done.push('install')
      progress = onProgress
      return new Promise<void>((resolve, reject) => (settle = { resolve, reject }))
    },
    downloadPageUrl: () => 'https://dl.example/download/en/',
    openDownloadPage: async (url) => void done.push(`open ${url}`),
    showToast: (text) => void done.push(`toast ${text}`),
    wait: async () => {},
    quit: async () => void done.push('quit'),
    logDiagnostic: vi.fn(),
    reasonCode: () => 'unknown',
    reportAlert: (key) => void done.push(`alert ${key}`),
    track: (event) => void done.push(`track ${event}`),
    ...overrides,
  }
  const flow = useForcedAppUpdate(deps)
  return { flow, done, progress: (p: InstallProgress) => progress!(p), settle: () => settle! }
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}))
afterEach(() => vi.restoreAllMocks())

describe('putting up a detail', () => {
  it('shows the confirm phase with the hint by the manual flag; the same version again changes nothing', async () => {
    const { flow } = setup()
    flow.showUpdateConfirm(DETAIL)
    expect([flow.appUpdateOverlayOpen.value, flow.appUpdatePhase.value, flow.appUpdateStatusText.value]).toEqual([
      true,
      'confirm',
      'update_confirm_hint',
    ])
    flow.appUpdateStatusText.value = 'kept'
    flow.showUpdateConfirm({ ...DETAIL, notes: 'other' })
    expect(flow.appUpdateStatusText.value).toBe('kept')
    flow.showUpdateConfirm({ ...DETAIL, newVersion: '1.0.6' })
    expect(flow.appUpdateDetail.value?.newVersion).toBe('1.0.6')
  })

  it('a detail without the manual flag is manual until the rebuild, which keeps a carried flag', async () => {
    const { flow } = setup()
    flow.showUpdateConfirm({ currentVersion: '1.0.4', newVersion: '1.0.5', notes: 'n' })
    expect(flow.appUpdateDetail.value?.requiresManualDownload).toBe(true)
    await vi.waitFor(() => expect(flow.appUpdateDetail.value?.requiresManualDownload).toBe(false))

    const carried = setup()
    carried.flow.showUpdateConfirm({ currentVersion: '1.0.4', newVersion: '1.0.5', notes: 'n', requiresManualDownload: true })
    await new Promise((r) => setTimeout(r, 0))
    expect(carried.flow.appUpdateDetail.value?.requiresManualDownload).toBe(true)
    expect(carried.flow.appUpdateStatusText.value).toBe('update_manual_hint')
  })
})

describe('install', () => {
  it('downloads with a bar that never moves back, then installs', async () => {
    const { flow, progress } = setup()
    flow.showUpdateConfirm(DETAIL)
    void flow.confirmForcedUpdate()
    expect([flow.appUpdatePhase.value, flow.appUpdateProgressPercent.value]).toEqual(['downloading', 0])
    progress({ sessionId: 's', phase: 'downloading', percent: 40 })
    progress({ sessionId: 's', phase: 'downloading', percent: 35 })
    expect([flow.appUpdateProgressPercent.value, flow.appUpdateStatusText.value]).toEqual([40, 'update_downloading_progress:40'])
    progress({ sessionId: 's', phase: 'downloading', percent: null })
    expect([flow.appUpdateProgressPercent.value, flow.appUpdateStatusText.value]).toEqual([null, 'update_downloading'])
    progress({ sessionId: 's', phase: 'installing', percent: null })
    expect(flow.appUpdateStatusText.value).toBe('update_installing')
    flow.showUpdateConfirm({ ...DETAIL, newVersion: '1.0.9' })
    expect(flow.appUpdateDetail.value?.newVersion).toBe('1.0.5')
  })

  it('a failure shows failed with its message; retry asks again; cancel is ignored while installing', async () => {
    const { flow, done, settle } = setup()
    flow.showUpdateConfirm(DETAIL)
    const first = flow.confirmForcedUpdate()
    flow.cancelForcedUpdate()
    expect(done).not.toContain('quit')
    settle().reject(new Error('The signature verification failed'))
    await first
    expect([flow.appUpdatePhase.value, flow.appUpdateStatusText.value]).toEqual([
      'failed',
      'setting_version_update_failed:The signature verification failed',
    ])
    expect(done).toContain('alert update:install_failed')
    void flow.retryForcedUpdate()
    expect(done.filter((d) => d === 'install')).toHaveLength(2)
    expect(flow.appUpdatePhase.value).toBe('downloading')
  })

  it('a manual detail opens the download page and quits; nothing is left to press', async () => {
    const { flow, done } = setup()
    flow.showUpdateConfirm({ ...DETAIL, requiresManualDownload: true })
    await flow.confirmForcedUpdate()
    expect(done.filter((d) => !d.startsWith('track'))).toEqual([
      'open https://dl.example/download/en/',
      'toast update_download_opened_exiting',
      'quit',
    ])
    expect(flow.appUpdatePhase.value).toBe('exiting')
  })

  it('classifies failures for the tracking', () => {
    expect(classifyUpdateInstallError(new Error('安装超时，请重试'))).toBe('install_timeout')
    expect(classifyUpdateInstallError('当前已是最新版本')).toBe('update_missing')
    expect(classifyUpdateInstallError(new Error('boom'))).toBe('install_failed')
  })
})
