// The emote fan's behaviour: opening and closing with their 720 ms settle,
// the left inset that keeps the first slot inside the window, and the spring
// that squashes a button on press and bounces it on release. The frame loop
// runs only while some spring is still moving.

import { nextTick, onBeforeUnmount, reactive, ref, watch, type Ref } from 'vue'

export const EMOTION_MENU_SETTLE_MS = 720
export const MAX_SPRING_DT_S = 0.028

export interface SpringState {
  x: number
  y: number
  r: number
  vx: number
  vy: number
  vr: number
  targetX: number
  targetY: number
  targetR: number
  pressedAt: number
  held: boolean
  releaseTimer: ReturnType<typeof setTimeout> | null
  returnTimer: ReturnType<typeof setTimeout> | null
}

export function newSpring(): SpringState {
  return { x: 1, y: 1, r: 0, vx: 0, vy: 0, vr: 0, targetX: 1, targetY: 1, targetR: 0, pressedAt: 0, held: false, releaseTimer: null, returnTimer: null }
}

const CHANNELS = [
  ['x', 'vx', 'targetX', 245, 13.2],
  ['y', 'vy', 'targetY', 285, 14],
  ['r', 'vr', 'targetR', 205, 12.5],
] as const

/** One step of dt seconds (at most 0.028). */
export function stepSpring(state: SpringState, dt: number): void {
  const step = Math.min(dt, MAX_SPRING_DT_S)
  for (const [value, velocity, target, k, c] of CHANNELS) {
    const acceleration = (state[target] - state[value]) * k - state[velocity] * c
    state[velocity] += acceleration * step
    state[value] += state[velocity] * step
  }
}

export function isSpringAtRest(state: SpringState): boolean {
  return (
    Math.abs(state.x - state.targetX) < 1e-3 &&
    Math.abs(state.y - state.targetY) < 1e-3 &&
    Math.abs(state.r - state.targetR) < 1e-4 &&
    Math.abs(state.vx) + Math.abs(state.vy) + Math.abs(state.vr) < 1e-3
  )
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v))

export function springStyles(state: SpringState): { button: Record<string, string>; picture: Record<string, string> } {
  const sx = clamp(state.x, 0.72, 1.72)
  const sy = clamp(state.y, 0.62, 1.55)
  const shear = clamp((state.vx - state.vy) * 0.022, -0.13, 0.13)
  const squash = clamp(((sx + sy) / 2 - 1) / 0.42, -0.35, 1.25)
  const rho = clamp(state.r + (state.vx - state.vy) * 0.0025, -0.075, 0.075)
  const pct = (v: number) => `${clamp(v, 38, 64)}%`
  const h = [50 + 7 * squash + 50 * shear, 50 - 5 * squash - 42 * shear, 50 + 4 * squash - 35 * shear, 50 - 3 * squash + 45 * shear]
  const v = [50 - 38 * shear, 50 + 34 * shear, 50 - 3 * squash + 40 * shear, 50 + 4 * squash - 36 * shear]
  const t = (1 - sy) * 3.5 - state.vy * 0.21
  const px = 1 - (sx - 1) * 0.16
  const py = 1 - (sy - 1) * 0.13
  return {
    button: {
      transform: `scale(${sx}, ${sy}) rotate(${rho.toFixed(4)}rad)`,
      borderRadius: `${h.map(pct).join(' ')} / ${v.map(pct).join(' ')}`,
    },
    picture: { transform: `translateY(${t.toFixed(2)}px) scale(${px.toFixed(3)}, ${py.toFixed(3)})` },
  }
}

/** The left inset: max(2, ceil(21 + 14 − left / scale)); null when the scale is unusable. */
export function fanLeftInset(renderedLeft: number, renderedWidth: number, layoutWidth: number): number | null {
  const scale = layoutWidth === 0 ? 1 : renderedWidth / layoutWidth
  if (!Number.isFinite(scale) || scale <= 0) return null
  return Math.max(2, Math.ceil(21 + 14 - renderedLeft / scale))
}

function prefersReducedMotion(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches
}

export interface EmotionMenuOptions {
  visible: () => boolean
  itemCount: () => number
  fanBox: Ref<HTMLElement | null>
  onSettled: () => void
}

export function useEmotionMenu(options: EmotionMenuOptions) {
  const mounted = ref(false)
  const open = ref(false)
  const leftInset = ref(2)
  const springs = reactive(new Map<number, SpringState>())
  let closeTimer: ReturnType<typeof setTimeout> | null = null
  let settleTimer: ReturnType<typeof setTimeout> | null = null
  let frame: number | null = null
  let lastFrameAt = 0
  let openFrames: number[] = []

  const settleDelay = () => (prefersReducedMotion() ? 0 : EMOTION_MENU_SETTLE_MS)
  const clearTimers = () => {
    if (closeTimer !== null) clearTimeout(closeTimer)
    if (settleTimer !== null) clearTimeout(settleTimer)
    closeTimer = settleTimer = null
    for (const id of openFrames) cancelAnimationFrame(id)
    openFrames = []
  }

  const measureInset = () => {
    const box = options.fanBox.value
    if (!box) return
    const rect = box.getBoundingClientRect()
    const inset = fanLeftInset(rect.left, rect.width, box.offsetWidth)
    if (inset !== null) leftInset.value = inset
  }

  const doOpen = () => {
    clearTimers()
    mounted.value = true
    open.value = false
    void nextTick(() => {
      measureInset()
      openFrames.push(
        requestAnimationFrame(() => {
          openFrames.push(
            requestAnimationFrame(() => {
              openFrames = []
              open.value = true
              settleTimer = setTimeout(() => {
                settleTimer = null
                options.onSettled()
              }, settleDelay())
            }),
          )
        }),
      )
    })
  }

  const doClose = () => {
    open.value = false
    clearTimers()
    closeTimer = setTimeout(() => {
      closeTimer = null
      mounted.value = false
      options.onSettled()
    }, settleDelay())
  }

  watch(
    () => options.visible() && options.itemCount() > 0,
    (show) => {
      if (show) doOpen()
      else if (mounted.value) doClose()
    },
    { immediate: true },
  )

  const tick = (now: number) => {
    frame = null
    const dt = lastFrameAt === 0 ? 1 / 60 : (now - lastFrameAt) / 1000
    lastFrameAt = now
    let moving = false
    for (const state of springs.values()) {
      stepSpring(state, dt)
      if (!isSpringAtRest(state)) moving = true
    }
    if (moving && mounted.value) frame = requestAnimationFrame(tick)
    else lastFrameAt = 0
  }
  const wake = () => {
    if (frame === null && mounted.value) frame = requestAnimationFrame(tick)
  }

  const spring = (index: number): SpringState => {
    let state = springs.get(index)
    if (!state) {
      springs.set(index, newSpring())
      state = springs.get(index)!
    }
    return state
  }

  const press = (index: number) => {
    if (prefersReducedMotion()) return
    const state = spring(index)
    state.held = true
    state.pressedAt = performance.now()
    state.targetX = 0.86
    state.targetY = 0.72
    state.targetR = -0.025
    state.vy -= 0.8
    wake()
  }

  const release = (index: number) => {
    const state = springs.get(index)
    if (!state?.held) return
    state.held = false
    if (prefersReducedMotion()) {
      Object.assign(state, { targetX: 1, targetY: 1, targetR: 0 })
      wake()
      return
    }
    const heldMs = performance.now() - state.pressedAt
    if (state.releaseTimer) clearTimeout(state.releaseTimer)
    state.releaseTimer = setTimeout(() => {
      state.releaseTimer = null
      Object.assign(state, { targetX: 1.48, targetY: 1.2, targetR: 0.035 })
      state.vx += 2.4
      state.vy += 3.3
      state.vr += 0.32
      wake()
      if (state.returnTimer) clearTimeout(state.returnTimer)
      state.returnTimer = setTimeout(() => {
        state.returnTimer = null
        Object.assign(state, { targetX: 1, targetY: 1, targetR: 0 })
        wake()
      }, 115)
    }, Math.max(0, 80 - heldMs))
  }

  const onResize = () => measureInset()
  if (typeof window !== 'undefined') window.addEventListener('resize', onResize)

  onBeforeUnmount(() => {
    clearTimers()
    if (frame !== null) cancelAnimationFrame(frame)
    frame = null
    for (const state of springs.values()) {
      if (state.releaseTimer) clearTimeout(state.releaseTimer)
      if (state.returnTimer) clearTimeout(state.returnTimer)
    }
    if (typeof window !== 'undefined') window.removeEventListener('resize', onResize)
  })

  return { mounted, open, leftInset, springs, spring, press, release }
}
