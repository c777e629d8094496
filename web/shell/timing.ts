/** Calls `fn` only when more than `ms` have passed since it last ran; other calls are dropped. */
export function throttle<This, Args extends unknown[]>(
  fn: (this: This, ...args: Args) => unknown,
  ms: number,
): (this: This, ...args: Args) => void {
  let last = 0
  return function (this: This, ...args: Args) {
    const now = Date.now()
    if (now - last <= ms) return
    last = now
    fn.apply(this, args)
  }
}

/** Calls `fn` with the last call's arguments once `ms` have passed without another call. */
export function debounce<Args extends unknown[]>(fn: (...args: Args) => unknown, ms: number): (...args: Args) => void {
  let timer: ReturnType<typeof setTimeout> | undefined
  return (...args: Args) => {
    if (timer !== undefined) clearTimeout(timer)
    timer = setTimeout(() => {
      timer = undefined
      fn(...args)
    }, ms)
  }
}
