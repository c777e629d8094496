import { describe, expect, it, vi } from 'vitest'
import { pressStartsWindowDrag, startUpdateWindowDrag } from './updateWindowDrag'

function panel(): HTMLElement {
  document.body.innerHTML = `
    <section id="panel">
      <h1 id="title">Title</h1>
      <div id="notes" data-no-window-drag><span id="inner">text</span></div>
      <button id="button"><img id="icon" alt=""></button>
      <a id="link" href="#">x</a>
      <input id="field">
      <div id="editable" contenteditable="true">e</div>
      <div id="role" role="button">r</div>
    </section>`
  return document.getElementById('panel')!
}

const press = (id: string, button = 0) => ({ button, target: document.getElementById(id) })

describe('update window drag', () => {
  it.each([
    ['panel', 0, true],
    ['title', 0, true],
    ['title', 2, false],
    ['notes', 0, false],
    ['inner', 0, false],
    ['button', 0, false],
    ['icon', 0, false],
    ['link', 0, false],
    ['field', 0, false],
    ['editable', 0, false],
    ['role', 0, false],
  ])('a press on #%s with button %i drags: %s', (id, button, drags) => {
    panel()
    expect(pressStartsWindowDrag(press(id, button))).toBe(drags)
  })

  it('drags only inside the program and logs a failure', async () => {
    panel()
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const startDragging = vi.fn(() => Promise.reject(new Error('no')))
    const event = new MouseEvent('mousedown', { button: 0, cancelable: true })
    Object.defineProperty(event, 'target', { value: document.getElementById('title') })
    startUpdateWindowDrag(event, { isNativeRuntime: () => false, startDragging })
    expect(startDragging).not.toHaveBeenCalled()
    startUpdateWindowDrag(event, { isNativeRuntime: () => true, startDragging })
    expect(event.defaultPrevented).toBe(true)
    await Promise.resolve()
    await Promise.resolve()
    expect(warn).toHaveBeenCalledWith('[notice] drag window failed', expect.any(Error))
  })
})
