// One analytics instance's long-lived state: the configuration and the
// persistence once `init` has run, the page's own properties, the observers
// and the batch queue. Every call of an instance is a plain function over
// this record; `FDAnalytics.ts` binds them into the instance's methods.

import type { BatchConsumer } from './batchConsumer'
import type { Config, Properties, TrackCallback } from './config'
import type { Logger } from './logger'
import type { PageLifeCycle } from './pageLifeCycle'
import type { FendralDataPersistence } from './persistence'
import type { RecordRequest } from './recordBuilder'
import type { ObserverEvent } from './fendraldata.esm.min'

export type Observer = (event: ObserverEvent, detail: Record<string, unknown>) => void

export interface SendRequest extends RecordRequest {
  callback?: TrackCallback
  beacon?: boolean
  debugMode?: string
}

export interface FendralDataInstance {
  config: Config | undefined
  persistence: FendralDataPersistence | undefined
  currentProps: Properties | undefined
  dynamicProperties: (() => unknown) | null
  observers: Observer[]
  batchConsumer: BatchConsumer | null
  pageLifeCycle: PageLifeCycle | undefined
  readonly name: string
  readonly logger: Logger
  /** A master's named instances. */
  readonly instances: Map<string, FendralDataInstance>
  /** The click listeners of `trackLink` and the site linker. */
  readonly linkListeners: Array<(event: Event) => void>
}

export function initializedStore(instance: FendralDataInstance): FendralDataPersistence {
  if (!instance.persistence || !instance.config) throw new Error('FendralData: init has not been called')
  return instance.persistence
}

export function initializedConfig(instance: FendralDataInstance): Config {
  if (!instance.config) throw new Error('FendralData: init has not been called')
  return instance.config
}

/** Off while tracking is paused or stopped: calls that record then change nothing. */
export function collectsData(instance: FendralDataInstance): boolean {
  const state = initializedStore(instance).state
  return state.opt_tracking !== false && state.enable_tracking !== false
}

/** An observer that throws is logged and keeps the others from missing the event. */
export function notifyObservers(instance: FendralDataInstance, event: ObserverEvent, detail: Record<string, unknown>): void {
  for (const observer of instance.observers) {
    try {
      observer(event, detail)
    } catch (error) {
      instance.logger.error(error)
    }
  }
}

export function readDeviceId(instance: FendralDataInstance): string {
  return initializedStore(instance).state.device_id ?? ''
}

export function readDistinctId(instance: FendralDataInstance): string {
  return initializedStore(instance).state.distinct_id ?? ''
}

export function readAccountId(instance: FendralDataInstance): string {
  return initializedStore(instance).state.account_id ?? ''
}
