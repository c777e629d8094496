// The switches over recording: paused (`enableTracking(false)`) keeps the
// stored state, stopped (`optOutTracking`) also clears the standing
// properties, timers and account; and who hears of it: observers and the
// log's print listener.

import type { TrackStatus } from './fendraldata.esm.min'
import { collectsData, initializedStore, type FendralDataInstance, type Observer } from './instance'
import type { PrintListener } from './logger'

export function enableTracking(instance: FendralDataInstance, enabled: boolean): void {
  initializedStore(instance).set('enable_tracking', enabled !== false)
}

export function optOutTracking(instance: FendralDataInstance): void {
  const store = initializedStore(instance)
  const state = store.state
  state.super_properties = {}
  state.event_timers = {}
  state.account_id = ''
  store.set('opt_tracking', false)
}

export function optInTracking(instance: FendralDataInstance): void {
  initializedStore(instance).set('opt_tracking', true)
}

/** 'pause', 'stop' or 'normal' (which lifts both); any other status only logs. */
export function setTrackStatus(instance: FendralDataInstance, options: { status?: TrackStatus }): void {
  const status = options?.status
  if (status === 'pause') enableTracking(instance, false)
  else if (status === 'stop') optOutTracking(instance)
  else if (status === 'normal') {
    const store = initializedStore(instance)
    store.state.opt_tracking = true
    store.set('enable_tracking', true)
  }
  instance.logger.info('[FendralData] Info: Change Status to ' + String(status))
}

export function registerAnalyticsObserver(instance: FendralDataInstance, observer: Observer): void {
  if (!collectsData(instance)) return
  if (typeof observer === 'function') instance.observers.push(observer)
}

export function setLogPrintListener(instance: FendralDataInstance, listener: PrintListener): void {
  instance.logger.listener = typeof listener === 'function' ? listener : null
}
