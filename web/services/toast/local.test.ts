import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { PET_TOAST_GEOMETRY_EVENT } from './toastView'
import { presentLocal } from './local'

beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] }))

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

describe('presenting in this window', () => {
  beforeEach(() => {
    vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => setTimeout(() => cb(0), 16) as unknown as number)
    vi.stubGlobal('cancelAnimationFrame', (id: number) => clearTimeout(id))
  })

  afterEach(() => {
    vi.unstubAllGlobals()
  })

  it('shows one toast at a time; the first one\'s timer leaves the second alone', async () => {
    presentLocal('first', 1000)
    await vi.advanceTimersByTimeAsync(500)
    presentLocal('second', 1000)
    expect(document.querySelectorAll('#my-toast')).toHaveLength(1)
    expect(document.body.firstElementChild?.id).toBe('my-toast')
    await vi.advanceTimersByTimeAsync(600)
    expect(document.querySelector('.toast-text')?.textContent).toBe('second')
    await vi.advanceTimersByTimeAsync(400)
    expect(document.querySelector('#my-toast')).toBeNull()
  })

  it.each([
    ['Chest is on cooldown. [70006:ab12]', 'Chest is on cooldown. ', '[70006:ab12]'],
    ['Nothing [] here []', 'Nothing [] here []', null],
    ['Bracket [x] inside', 'Bracket [x] inside', null],
    ['[1]', '', '[1]'],
  ])('splits %j into its text and code', (message, text, code) => {
    presentLocal(message, 1000)
    expect(document.querySelector('.toast-text')?.textContent).toBe(text)
    expect(document.querySelector('.toast-code')?.textContent ?? null).toBe(code)
  })

  it('renders markup as text', () => {
    presentLocal('<img src=x onerror=alert(1)>', 1000)
    expect(document.querySelector('.toast-wrapper img')).toBeNull()
    expect(document.querySelector('.toast-text')?.textContent).toBe('<img src=x onerror=alert(1)>')
  })

  it('anchors above an element, clamped 8 px inside the window, and reports its geometry', async () => {
    const anchor = document.createElement('div')
    anchor.className = 'plim-mainbox'
    document.body.appendChild(anchor)
    anchor.getBoundingClientRect = () => ({ left: -18, top: 4, width: 40, height: 40, right: 22, bottom: 44, x: -18, y: 4, toJSON: () => ({}) })
    const geometry = vi.fn()
    window.addEventListener(PET_TOAST_GEOMETRY_EVENT, geometry)
    presentLocal('Enter Game Mode', 2500, anchor)
    await nextTick()
    const wrapper = document.querySelector<HTMLElement>('.toast-wrapper.pet-anchored-toast')!
    expect(wrapper.style.left).toBe('8px')
    expect(wrapper.style.top).toBe('8px')
    expect(geometry).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(2500)
    expect(document.querySelector('.toast-wrapper')).toBeNull()
    expect(geometry).toHaveBeenCalledTimes(2)
    window.removeEventListener(PET_TOAST_GEOMETRY_EVENT, geometry)
  })
})
