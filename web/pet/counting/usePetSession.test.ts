import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { effectScope, nextTick } from 'vue'
import { useGlobalStore, type GlobalStore } from '../../models/counting/globalStore'
import { ApiInFlightError } from '../../services/apiErrors'
import { usePetSession, type ActivityReply, type PetSessionOptions } from './usePetSession'

let store: GlobalStore
let pendingActivity: Array<(reply: ActivityReply) => void>
let clockAccepts: boolean
let heartbeatReads: Array<() => Record<string, unknown>>

function session(overrides: Partial<PetSessionOptions> = {}) {
  const noop = () => {}
  return usePetSession({
    store,
    networkStatus: () => 'online',
    fetchActivity: () => new Promise<ActivityReply>((resolve) => pendingActivity.push(resolve)),
    syncServerClock: () => clockAccepts,
    applyActivityAssets: async () => {},
    afterActivityPass: noop,
    refreshChestCountdowns: noop,
    dropLocalCooldowns: noop,
    hydrateAuthStoreFromCookies: async () => {},
    bootstrapAuthIfInfoToken: async () => false,
    hasInfoTokenCookie: () => false,
    refreshOwnAppearance: noop,
    resetAppearanceToGuest: noop,
    reloadPanelTabData: noop,
    pushPanelState: noop,
    reloadDictionary: noop,
    resumeRoomAfterOnline: noop,
    refreshRoomDesktop: noop,
    startHeartbeatRun: (read) => void heartbeatReads.push(read),
    stopHeartbeatRun: () => void heartbeatReads.splice(0),
    heartbeatFields: () => ({ characterItemId: 1501, roomId: '0' }),
    reportAlert: noop,
    logDiagnostic: noop,
    diagnosticErrorCode: () => 'x',
    ...overrides,
  })
}

/** Answers every activity request made so far, and those its answers start, until none waits. */
async function answerActivity(reply: ActivityReply = { server_time: 1_800_000_000_000 }): Promise<void> {
  for (let round = 0; round < 10; round++) {
    await new Promise((resolve) => setTimeout(resolve, 0))
    const waiting = pendingActivity.splice(0)
    if (waiting.length === 0) return
    waiting.forEach((resolve) => resolve(reply))
  }
}

const login = (): void => store.updateUserInfo({ user_id: 'u1', total_click_count: 0, total_click_consume: 0 } as never)

beforeEach(() => {
  setActivePinia(createPinia())
  store = useGlobalStore()
  pendingActivity = []
  clockAccepts = true
  heartbeatReads = []
})

describe('the chests server time', () => {
  it.each([
    ['a login', [login], true],
    ['a login whose server time is refused', [(): void => void (clockAccepts = false), login], false],
    ['a login, then a logout while the time is asked', [login, 'logout'], false],
    ['a login, a logout and a new login while the time is asked', [login, 'logout', login], true],
  ] as const)('%s', async (_name, steps, confirmed) => {
    const pet = session()
    for (const step of steps) {
      if (step === 'logout') pet.resetAfterLogout()
      else step()
      await nextTick()
    }
    await answerActivity()
    expect(pet.serverTimeConfirmed.value).toBe(confirmed)
    pet.dispose()
  })

  it('a login refresh that joins a running refresh confirms the time', async () => {
    const pet = session()
    login()
    const refresh = pet.refreshAfterLogin(false)
    await answerActivity()
    await refresh
    expect(pet.serverTimeConfirmed.value).toBe(true)
    expect(pet.loginRefresh.value).toBe(false)
    pet.dispose()
  })
})

describe('the heartbeat', () => {
  it('a login refresh starts a run that reads the cumulative count at each beat; unmount stops it', async () => {
    const pet = session()
    store.updateUserInfo({ total_click_count: 1500, total_click_consume: 1000 })
    store.setLocalClickCount(7)
    const refresh = pet.refreshAfterLogin(false)
    await answerActivity()
    await refresh
    expect(heartbeatReads).toHaveLength(1)
    expect(heartbeatReads[0]!()).toEqual({ characterItemId: 1501, roomId: '0', totalClicks: 1507 })
    store.incrementLocalClickCount()
    expect(heartbeatReads[0]!().totalClicks).toBe(1508)
    pet.dispose()
    expect(heartbeatReads).toEqual([])
  })

  it('the end of the scope it was built in stops the run', async () => {
    const scope = effectScope()
    const pet = scope.run(() => session())!
    store.updateUserInfo({ total_click_count: 1500, total_click_consume: 1000 })
    const refresh = pet.refreshAfterLogin(false)
    await answerActivity()
    await refresh
    expect(heartbeatReads).toHaveLength(1)
    scope.stop()
    expect(heartbeatReads).toEqual([])
  })
})

describe('two login refreshes at once', () => {
  // A login taken in this window arrives twice (the page's own event and the bus event): the
  // second read of the user record is refused while the first is out.
  function secondReadRefused() {
    let answerRead = (): void => {}
    let reads = 0
    const pushes: string[] = []
    const pet = session({
      hydrateAuthStoreFromCookies: () => {
        reads += 1
        if (reads > 1) return Promise.reject(new ApiInFlightError('api/frontend/user/me'))
        return new Promise<void>((resolve) => (answerRead = resolve))
      },
      reloadPanelTabData: () => void pushes.push('tabs'),
      pushPanelState: () => void pushes.push('state'),
    })
    return { pet, pushes, answerRead: () => answerRead() }
  }

  it('a refresh refused because the user record is still being read leaves the first one to finish the refresh', async () => {
    const { pet, pushes, answerRead } = secondReadRefused()
    const first = pet.refreshAfterLogin()
    const second = pet.refreshAfterLogin()
    await second
    expect(pet.loginRefresh.value).toBe(true)
    login()
    answerRead()
    await answerActivity()
    await first
    expect(pushes).toEqual(['tabs', 'state'])
    expect(heartbeatReads).toHaveLength(1)
    expect(pet.loginRefresh.value).toBe(false)
    pet.dispose()
  })

  it('after a logout between the two, the refused refresh ends the refresh and the first one does nothing', async () => {
    const { pet, pushes, answerRead } = secondReadRefused()
    const first = pet.refreshAfterLogin()
    pet.resetAfterLogout()
    pushes.splice(0)
    await pet.refreshAfterLogin()
    expect(pet.loginRefresh.value).toBe(false)
    login()
    answerRead()
    await answerActivity()
    await first
    expect(pushes).toEqual([])
    expect(heartbeatReads).toEqual([])
    pet.dispose()
  })
})
