// The record one recording call becomes: an event item with identity, time
// and the merged properties, wrapped with the project id and the send time.
// Key order is part of the format: objects keep the order keys were first set.

import { EVENT_TYPES, type Config, type EventType, type PersistedState, type Properties } from './config'
import { formatDate, formatTimeZone, searchObjDate, shiftToZone } from './dateFormat'
import type { Logger } from './logger'
import { isPlainObject } from './propertyChecker'
import { presetProperties, type PageEnvironment } from './presetProperties'

const MAX_DURATION_S = 86_400

export interface AnalyticsRecord {
  data: Properties[]
  '#app_id': string
  '#flush_time': number
}

export interface RecordRequest {
  type: EventType
  eventName?: string
  time?: unknown
  properties?: unknown
  eventId?: string
  firstCheckId?: string
}

export interface RecordSources {
  config: Config
  state: PersistedState
  currentProps: Properties
  dynamicProperties: (() => unknown) | null
  env: PageEnvironment
  now: number
  logger: Logger
  /** Called when a running timer was used up, so that its removal is saved. */
  timerUsed(eventName: string): void
}

function mergeInto(target: Properties, source: unknown): void {
  if (!isPlainObject(source)) return
  for (const [key, value] of Object.entries(source)) {
    if (value !== undefined) target[key] = value
  }
}

function durationOf(start: unknown, now: number): number | undefined {
  if (typeof start !== 'number' || !Number.isFinite(start)) return undefined
  const seconds = Math.round((now - start)) / 1000
  return Math.min(MAX_DURATION_S, Number(seconds.toFixed(3)))
}

function mergedProperties(request: RecordRequest, src: RecordSources, eventTime: Date): Properties {
  const { config, state } = src
  const merged: Properties = {
    '#device_id': state.device_id,
    '#zone_offset': formatTimeZone(eventTime, config.zoneOffset),
  }
  mergeInto(merged, presetProperties(src.env, config.disablePresetProperties, src.logger))
  mergeInto(merged, state.super_properties)
  if (src.dynamicProperties) {
    let dynamic: unknown
    try {
      dynamic = src.dynamicProperties()
    } catch (error) {
      src.logger.error(error)
    }
    if (isPlainObject(dynamic)) mergeInto(merged, dynamic)
    else if (config.strict) src.logger.error('The return value of dynamic properties requires an object')
  }
  mergeInto(merged, src.currentProps)
  const name = request.eventName ?? ''
  const timers = state.event_timers
  if (timers && Object.prototype.hasOwnProperty.call(timers, name)) {
    const duration = durationOf(timers[name], src.now)
    delete timers[name]
    src.timerUsed(name)
    if (duration !== undefined) merged['#duration'] = duration
  }
  if (isPlainObject(request.properties) && Object.keys(request.properties).length > 0) mergeInto(merged, request.properties)
  return merged
}

/** The event item of one call. */
export function buildEventItem(request: RecordRequest, src: RecordSources): Properties {
  const eventTime = request.time instanceof Date ? request.time : new Date(src.now)
  const item: Properties = {
    '#type': request.type,
    '#time': formatDate(eventTime, src.config.zoneOffset),
    '#distinct_id': src.state.distinct_id,
  }
  if (src.state.account_id) item['#account_id'] = src.state.account_id
  if (EVENT_TYPES.includes(request.type)) {
    item['#event_name'] = request.eventName
    if (request.type === 'track_update' || request.type === 'track_overwrite') item['#event_id'] = request.eventId
    else if (request.firstCheckId !== undefined) item['#first_check_id'] = request.firstCheckId
    item.properties = mergedProperties(request, src, eventTime)
  } else {
    item.properties = isPlainObject(request.properties) ? { ...request.properties } : {}
  }
  item.properties = searchObjDate(item.properties, src.config.zoneOffset)
  return item
}

export function wrapRecord(items: Properties[], appId: string, now: number, zoneOffset?: number): AnalyticsRecord {
  return { data: items, '#app_id': appId, '#flush_time': shiftToZone(now, zoneOffset) }
}
