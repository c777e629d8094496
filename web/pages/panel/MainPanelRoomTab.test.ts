import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createApp, defineComponent, h, nextTick, reactive } from 'vue'
import { i18n } from '../../shell/i18n'
import MainPanelRoomTab from './MainPanelRoomTab.vue'

const IDLE = {
  roomIdInput: '',
  currentRoomId: '',
  roomMode: 'idle' as 'idle' | 'owner' | 'member',
  participantsLength: 0,
  canCreateRoom: true,
  canJoinRoom: true,
  canLeaveRoom: false,
  roomMembers: [] as Array<Record<string, unknown>>,
  localMemberId: 0,
  dockVisibleMemberIds: [] as number[],
  onlyShowSelf: false,
}

function mount(initial: Partial<typeof IDLE> = {}) {
  const props = reactive({ ...IDLE, ...initial })
  const events: Array<[string, unknown]> = []
  const host = document.createElement('div')
  document.body.appendChild(host)
  const on = (name: string) => (value?: unknown) => void events.push([name, value])
  const app = createApp(
    defineComponent({
      render: () =>
        h(MainPanelRoomTab, {
          ...props,
          'onUpdate:roomIdInput': on('input'),
          onCreateRoom: on('create'),
          onJoinRoom: on('join'),
          onLeaveRoom: on('leave'),
          onToggleRoomMember: on('toggle'),
          onSetOnlyShowSelf: on('only-self'),
        }),
    }),
  )
  app.use(i18n)
  app.mount(host)
  return { props, events, host, unmount: () => app.unmount() }
}

const hint = (tab: ReturnType<typeof mount>) => tab.host.querySelector('.room-tab__hint') !== null

beforeEach(() => vi.useFakeTimers())
afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

describe('room tab', () => {
  it('shows the unavailable hint only after 2 s of both buttons off, and drops it at once', async () => {
    const tab = mount({ canCreateRoom: false, canJoinRoom: false })
    await vi.advanceTimersByTimeAsync(1999)
    expect(hint(tab)).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(hint(tab)).toBe(true)
    tab.props.canJoinRoom = true
    await nextTick()
    expect(hint(tab)).toBe(false)
    // A busy moment shorter than 2 s never flashes it.
    tab.props.canJoinRoom = false
    await vi.advanceTimersByTimeAsync(1500)
    tab.props.canCreateRoom = true
    await vi.advanceTimersByTimeAsync(1000)
    expect(hint(tab)).toBe(false)
    tab.unmount()
  })

  it('trims the typed room number at its ends only', async () => {
    const tab = mount()
    const input = tab.host.querySelector('input')!
    input.value = '  12 34  '
    input.dispatchEvent(new Event('input'))
    expect(tab.events).toEqual([['input', '12 34']])
  })

  it('draws members: owner crown, offline text, hidden and disabled visibility under only-show-self, nothing for oneself', async () => {
    const tab = mount({
      roomMode: 'owner',
      currentRoomId: '88',
      participantsLength: 25,
      canLeaveRoom: true,
      localMemberId: 1,
      dockVisibleMemberIds: [2],
      roomMembers: [
        { id: 1, nickname: 'Me', isOwner: true, online: true },
        { id: 2, nickname: 'Ann', isOwner: false, online: true },
        { id: 3, nickname: '', isOwner: false, online: false },
      ],
    })
    await nextTick()
    const rows = [...tab.host.querySelectorAll('.room-member')]
    expect(rows.map((r) => r.querySelector('.room-member__name')?.textContent)).toEqual(['Me', 'Ann', i18n.global.t('rooms_member_default', { id: 3 })])
    expect(rows[0]!.querySelector('.room-member__crown')).not.toBeNull()
    expect(rows[0]!.querySelector('button')).toBeNull()
    expect(rows[2]!.querySelector('.room-member__offline')).not.toBeNull()
    expect(tab.host.querySelector('.room-tab__count')?.textContent).toContain('25/20')
    const ann = rows[1]!.querySelector('button')!
    expect(ann.getAttribute('aria-pressed')).toBe('true')
    ann.click()
    expect(tab.events).toContainEqual(['toggle', 2])
    tab.props.onlyShowSelf = true
    await nextTick()
    expect(ann.disabled).toBe(true)
    expect(ann.getAttribute('aria-pressed')).toBe('false')
  })
})
