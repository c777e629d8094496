import { afterEach, describe, expect, it, vi } from 'vitest'
import { openPassportView, sdkViewSize } from './passportLogin'

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

function deps(status: () => string, open: () => Promise<boolean>) {
  const log: string[] = []
  return {
    log,
    deps: {
      networkStatus: status,
      open: () => (log.push('open'), open()),
      cancel: () => void log.push('cancel'),
      sleep: (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)),
      setTimeout: (task: () => void, ms: number) => setTimeout(task, ms),
      clearTimeout: (timer: unknown) => clearTimeout(timer as number),
    },
  }
}

describe('opening the passport view', () => {
  it('waits for the network up to 5 s, then gives up without opening', async () => {
    vi.useFakeTimers()
    const t = deps(() => 'offline', async () => true)
    const result = openPassportView(t.deps)
    await vi.advanceTimersByTimeAsync(5100)
    await expect(result).resolves.toBe(false)
    expect(t.log).toEqual([])
  })

  it('opens as soon as the network is online', async () => {
    vi.useFakeTimers()
    let status = 'offline'
    const t = deps(() => status, async () => true)
    const result = openPassportView(t.deps)
    await vi.advanceTimersByTimeAsync(300)
    status = 'online'
    await vi.advanceTimersByTimeAsync(100)
    await expect(result).resolves.toBe(true)
  })

  it('gives up after 20 s and cancels the pending open', async () => {
    vi.useFakeTimers()
    const t = deps(() => 'online', () => new Promise<boolean>(() => {}))
    const result = openPassportView(t.deps)
    await vi.advanceTimersByTimeAsync(20_000)
    await expect(result).resolves.toBe(false)
    expect(t.log).toEqual(['open', 'cancel'])
  })
})

describe('the window size for the script view', () => {
  function view(boxes: Array<[string, number, number]>): void {
    const host = document.createElement('div')
    host.id = 'FzSDK'
    for (const [cls, width, height] of boxes) {
      const el = document.createElement('div')
      el.className = cls
      el.getBoundingClientRect = () => ({ width, height, top: 0, left: 0, right: width, bottom: height, x: 0, y: 0, toJSON: () => ({}) })
      host.appendChild(el)
    }
    document.body.appendChild(host)
  }

  it.each([
    ['the largest container, enlarged by 2', [['_container_a', 100, 100], ['_container_b', 420.2, 360]], { width: 600, height: 500 }, { width: 423, height: 362 }],
    ['no resize within 1 px', [['_container_a', 420, 360]], { width: 423, height: 361 }, null],
    ['no container', [['other', 420, 360]], { width: 600, height: 500 }, null],
    ['an empty box', [['_container_a', 0, 360]], { width: 600, height: 500 }, null],
  ] as const)('%s', (_name, boxes, inner, expected) => {
    view(boxes as unknown as Array<[string, number, number]>)
    expect(sdkViewSize(document, inner)).toEqual(expected)
  })

  it('nothing without the script view', () => {
    expect(sdkViewSize(document, { width: 1, height: 1 })).toBeNull()
  })
})
