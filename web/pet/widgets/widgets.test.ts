import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createApp, defineComponent, h, nextTick, reactive, type Component } from 'vue'
import { animatesDashStep, clampBubbleProgress, formatCountdown } from './countdownBubble'
import { fanLeftInset, newSpring, stepSpring, springStyles } from './emotionMenu'
import { nextEmoteBubbleOffset, resetEmoteBubbleOffsetsForTests } from './emoteBubbleOffset'

const loads: Array<{ prizeSrc: unknown; resolve: () => void }> = []
vi.mock('../../shell/preload', async (original) => ({
  ...(await original<typeof import('../../shell/preload')>()),
  preloadChestDropMotionAssets: (options: { prizeSrc?: string }) =>
    new Promise<void>((resolve) => loads.push({ prizeSrc: options.prizeSrc, resolve })),
}))

import ChestDropMotion from '../../ui/ChestDropMotion.vue'
import EmotionMenu from './EmotionMenu.vue'
import RewardCountdownBubble from './RewardCountdownBubble.vue'

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] })
  loads.length = 0
})

afterEach(() => {
  vi.useRealTimers()
  document.body.innerHTML = ''
})

/** Mounts a component with reactive props; returns the props, the emitted events and the root element. */
function mount(component: Component, initial: Record<string, unknown>) {
  const props = reactive({ ...initial })
  const events: string[] = []
  const host = document.createElement('div')
  document.body.appendChild(host)
  const app = createApp(
    defineComponent({
      render: () =>
        h(component, { ...props, onSettled: () => events.push('settled'), onEnded: () => events.push('ended'), onSelect: () => events.push('select') }),
    }),
  )
  app.mount(host)
  return { props, events, host, unmount: () => app.unmount() }
}

describe('EmotionMenu', () => {
  const items = [{ id: 1, name: 'emote_happy.png' }]
  const assetUrl = (path: string) => `/${path}`

  it('stays unmounted without items and opens when they arrive', async () => {
    const menu = mount(EmotionMenu, { visible: true, assetUrl, emoteItems: [] })
    await nextTick()
    expect(menu.host.querySelector('.emotion-menu')).toBeNull()
    menu.props.emoteItems = items
    await vi.advanceTimersByTimeAsync(50)
    expect(menu.host.querySelector('.emotion-menu--open')).not.toBeNull()
    await vi.advanceTimersByTimeAsync(720)
    expect(menu.events).toEqual(['settled'])
  })

  it('closing and reopening within 720 ms keeps the fan and settles once, after the reopening', async () => {
    const menu = mount(EmotionMenu, { visible: true, assetUrl, emoteItems: items })
    await vi.advanceTimersByTimeAsync(800)
    menu.events.length = 0
    menu.props.visible = false
    await vi.advanceTimersByTimeAsync(300)
    menu.props.visible = true
    await vi.advanceTimersByTimeAsync(300)
    expect(menu.host.querySelector('.emotion-menu')).not.toBeNull()
    expect(menu.events).toEqual([])
    await vi.advanceTimersByTimeAsync(800)
    expect(menu.events).toEqual(['settled'])
    expect(menu.host.querySelector('.emotion-menu')).not.toBeNull()
  })

  it('a release 30 ms after the press waits another 50 ms; one after 200 ms bounces at once', async () => {
    const menu = mount(EmotionMenu, { visible: true, assetUrl, emoteItems: items })
    await vi.advanceTimersByTimeAsync(800)
    const button = menu.host.querySelector('button')!
    const bounced = () => button.style.transform !== '' && /scale\((1\.[1-9]|1\.[0-9]{2,})/.test(button.style.transform)
    button.dispatchEvent(new PointerEvent('pointerdown'))
    await vi.advanceTimersByTimeAsync(30)
    button.dispatchEvent(new PointerEvent('pointerup'))
    await vi.advanceTimersByTimeAsync(40)
    expect(bounced()).toBe(false)
    await vi.advanceTimersByTimeAsync(80)
    expect(bounced()).toBe(true)
    await vi.advanceTimersByTimeAsync(2000)
    button.dispatchEvent(new PointerEvent('pointerdown'))
    await vi.advanceTimersByTimeAsync(200)
    button.dispatchEvent(new PointerEvent('pointerup'))
    await vi.advanceTimersByTimeAsync(34)
    expect(bounced()).toBe(true)
  })

  it('keeps the first slot inside the window', () => {
    expect(fanLeftInset(10, 200, 200)).toBe(25)
    expect(fanLeftInset(100, 200, 200)).toBe(2)
    expect(fanLeftInset(10, 0, 200)).toBeNull()
  })

  it('a spring at rest gives the identity transform', () => {
    const state = newSpring()
    stepSpring(state, 0.016)
    expect(springStyles(state).button.transform).toBe('scale(1, 1) rotate(0.0000rad)')
  })
})

describe('RewardCountdownBubble', () => {
  it.each([
    [1.7, 1],
    ['abc', 0],
    [0.25, 0.25],
    [-1, 0],
  ])('progress %s behaves as %s', (value, expected) => expect(clampBubbleProgress(value)).toBe(expected))

  it.each([
    [1_800_000, '30:00'],
    [61_001, '01:02'],
    [7_200_000 + 5000, '120:05'],
  ])('%s ms read %s', (ms, text) => expect(formatCountdown(ms)).toBe(text))

  it.each([
    [0.5, 0.5 + 1 / 1800, false], // one second of a 30-minute cooldown
    [0.5, 0.51, true],
    [0.9, 0.2, true], // a new cooldown
    [0, 0, false],
  ])('a dash step from %s to %s animates: %s', (from, to, expected) => expect(animatesDashStep(from, to)).toBe(expected))

  it('animates the dash only for a visible step', async () => {
    const { props, host, unmount } = mount(RewardCountdownBubble, { progress: 0.5, text: '15:00' })
    const dash = () => host.querySelector('.reward-countdown-bubble__progress')!
    props.progress = 0.5 + 1 / 1800
    await nextTick()
    expect(dash().classList.contains('reward-countdown-bubble__progress--animated')).toBe(false)
    expect(dash().getAttribute('stroke-dasharray')).toBe(`${(0.5 + 1 / 1800) * 100} 100`)
    props.progress = 0.75
    await nextTick()
    expect(dash().classList.contains('reward-countdown-bubble__progress--animated')).toBe(true)
    unmount()
  })
})

describe('ChestDropMotion', () => {
  const base = { prizeSrc: '/a.png', rarity: 'Epic ', assetType: 'emote', label: 'New!' }

  it.each([
    [true, 'settled'],
    [false, null],
  ])('with persist %s it plays 2500 ms, emits "ended" and then shows %s', async (persist, after) => {
    const motion = mount(ChestDropMotion, { ...base, persist })
    loads[0]!.resolve()
    await vi.advanceTimersByTimeAsync(0)
    const root = motion.host.firstElementChild!
    expect(root.classList.contains('playing')).toBe(true)
    expect(root.classList.contains('level-4')).toBe(true)
    await vi.advanceTimersByTimeAsync(2499)
    expect(motion.events).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(motion.events).toEqual(['ended'])
    expect(root.classList.contains('playing')).toBe(false)
    expect(after === null ? root.classList.contains('settled') : root.classList.contains(after)).toBe(after !== null)
  })

  it('only the newest load makes it ready', async () => {
    const motion = mount(ChestDropMotion, base)
    motion.props.prizeSrc = '/b.png'
    await nextTick()
    expect(loads.map((l) => l.prizeSrc)).toEqual(['/a.png', '/b.png'])
    loads[0]!.resolve()
    await vi.advanceTimersByTimeAsync(0)
    expect(motion.host.firstElementChild!.classList.contains('playing')).toBe(false)
    loads[1]!.resolve()
    await vi.advanceTimersByTimeAsync(0)
    expect(motion.host.firstElementChild!.classList.contains('playing')).toBe(true)
  })
})

describe('emote bubble offsets', () => {
  it('the ninth offset uses the first table entry again', () => {
    resetEmoteBubbleOffsetsForTests()
    const middle = () => 0.5
    const offsets = Array.from({ length: 9 }, () => nextEmoteBubbleOffset(middle))
    expect(offsets[0]).toEqual({ offsetX: -30, offsetY: -40 })
    expect(offsets[8]).toEqual(offsets[0])
  })
})
