// A bus event a page component hears while it is mounted: the listener is
// released at unmount, also when its registration answers only afterwards.

import { onBeforeUnmount, onMounted } from 'vue'
import { listen, type UnlistenFn } from './bridge'

export function useWindowEvent(event: string, handler: () => void, failureLine: string): void {
  let release: UnlistenFn | null = null
  let unmounted = false
  onMounted(async () => {
    try {
      const stop = await listen(event, handler)
      if (unmounted) stop()
      else release = stop
    } catch (error) {
      console.warn(failureLine, error)
    }
  })
  onBeforeUnmount(() => {
    unmounted = true
    release?.()
  })
}
