// F5 in the pet page's own keyboard events: never the web view's reload. A
// build with the development hotkeys counts it (the counting reloads then);
// typing F5 into a text field is left alone.

export interface PageF5Counting {
  devtoolsHotkeys(): boolean
  countKeyPress(key: string): void
  countKeyRelease(key: string): void
}

const isTextInput = (target: EventTarget | null) => target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement

/** The listener of `keydown` (down) or `keyup`. */
export function pageF5KeyListener(down: boolean, counting: PageF5Counting): (event: Event) => void {
  return (event) => {
    const key = (event as KeyboardEvent).key
    if (down && isTextInput(event.target)) return
    if (key !== 'F5' && key !== 'f5') return
    event.preventDefault()
    if (!counting.devtoolsHotkeys()) return
    if (down) counting.countKeyPress(key)
    else counting.countKeyRelease(key)
  }
}
