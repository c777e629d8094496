import { describe, expect, it, vi } from 'vitest'
import { createRoomChannel } from './channel'
import { fakeRoomWorld, fakeTimersPerTest } from './roomWorld.fake'
import { applyEffects, handleDesktopData } from './members'
import { channelSteps } from './steps'

fakeTimersPerTest()

describe('the member list', () => {
  it('a page callback that throws costs only its own effect', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const world = fakeRoomWorld()
    const heard: string[] = []
    const channel = createRoomChannel({
      deps: world.deps,
      steps: channelSteps,
      callbacks: {
        onMemberJoin: (id) => {
          if (id === '9') throw new Error('page failed')
          heard.push(`join ${id}`)
        },
        onRemoteAction: (id) => heard.push(`action ${id}`),
      },
    })
    applyEffects(channel, [
      { kind: 'join', id: '9', reason: 'joined' },
      { kind: 'join', id: '12', reason: 'joined' },
      { kind: 'action', id: '12' },
    ])
    expect(heard).toEqual(['join 12', 'action 12'])
    expect(warn).toHaveBeenCalledWith('[ROOM-SIO] page callback failed', expect.any(Error))
    warn.mockRestore()
  })

  it('takes desktop data when the catalogue is late, with a warning', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const world = fakeRoomWorld()
    world.deps.waitForAppearanceCatalog = async () => false
    const channel = world.channel()
    await world.enterRoom(channel, '88')
    await handleDesktopData(channel, { c: 0, d: [{ a: 9, b: 1, n: 'Niner' }] })
    expect(channel.roomMembers.value.find((member) => member.id === 9)!.nickname).toBe('Niner')
    expect(warn).toHaveBeenCalledWith('[ROOM-SIO] appearance_asset 目录未就绪，rd 将降级映射')
    warn.mockRestore()
  })
})
