// `timeEvent`: the start of an event's duration, stored so that it outlives
// the page; the next record of that name carries `#duration` and uses it up.

import { collectsData, initializedStore, type FendralDataInstance } from './instance'

export function startEventTimer(instance: FendralDataInstance, eventName: string): void {
  if (!collectsData(instance)) return
  if (!eventName) {
    instance.logger.warn('No event name provided to timeEvent')
    return
  }
  const store = initializedStore(instance)
  const timers = { ...(store.state.event_timers ?? {}) }
  timers[eventName] = Date.now()
  store.set('event_timers', timers)
}
