// Records about the user rather than an event: set, set once, unset, add,
// append and delete. Each carries only its own properties.

import type { EventType, Properties, TrackCallback } from './config'
import { collectsData, initializedConfig, type FendralDataInstance } from './instance'
import { checkNonEmptyProperties, isPlainObject } from './propertyChecker'
import { sendRequest } from './sendRequest'

export type UserRecordType = Extract<EventType, `user_${string}`>

/** A delete carries no properties; the others need some (in strict mode). */
export function sendUserRecord(instance: FendralDataInstance, type: UserRecordType, properties: unknown, callback?: TrackCallback): void {
  if (!collectsData(instance)) return
  if (type !== 'user_del' && !checkNonEmptyProperties(properties, instance.logger) && initializedConfig(instance).strict) return
  sendRequest(instance, { type, properties: type === 'user_del' ? {} : properties, callback })
}

export function unsetUserProperty(instance: FendralDataInstance, name: string, callback?: TrackCallback): void {
  sendUserRecord(instance, 'user_unset', { [name]: 0 }, callback)
}

/** A name alone adds 1; values that are not numbers are warned of (and refused in strict mode). */
export function addToUserProperties(instance: FendralDataInstance, properties: Properties | string, callback?: TrackCallback): void {
  const given = typeof properties === 'string' ? { [properties]: 1 } : properties
  if (isPlainObject(given) && Object.values(given).some((value) => typeof value !== 'number')) {
    instance.logger.warn('userAdd: the values of the properties must be numbers')
    if (initializedConfig(instance).strict) return
  }
  sendUserRecord(instance, 'user_add', given, callback)
}
