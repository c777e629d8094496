// Events given as one object: an update or overwrite of an earlier event
// (by its event id), and a first event (once per first-check id, by default
// the device id).

import type { EventType, TrackCallback } from './config'
import type { ComplexEvent } from './fendraldata.esm.min'
import { collectsData, readDeviceId, type FendralDataInstance, type SendRequest } from './instance'
import { isPlainObject } from './propertyChecker'
import { sendRequest } from './sendRequest'
import { passesChecks } from './trackEvents'

export type ComplexEventType = Exclude<EventType, `user_${string}`>

const BAD_ARGUMENT: Record<ComplexEventType, string> = {
  track_update: 'The parameter of updateble event does not meet the requirements',
  track_overwrite: 'The parameter of overwritable event  does not meet the requirements',
  track: 'The parameter of first event does not meet the requirements',
}

function asCallback(value: unknown): TrackCallback | undefined {
  return typeof value === 'function' ? (value as TrackCallback) : undefined
}

/** `track` is the first event. */
export function trackComplexEvent(instance: FendralDataInstance, type: ComplexEventType, event: unknown): void {
  if (!collectsData(instance)) return
  if (!isPlainObject(event)) {
    instance.logger.warn(BAD_ARGUMENT[type])
    return
  }
  const given = event as ComplexEvent
  const eventName = String(given.eventName ?? '')
  if (!passesChecks(instance, eventName, given.properties)) return
  const request: SendRequest = {
    type,
    eventName,
    time: given.eventTime,
    properties: given.properties,
    callback: asCallback(given.callback),
  }
  if (type === 'track') request.firstCheckId = typeof given.firstCheckId === 'string' && given.firstCheckId ? given.firstCheckId : readDeviceId(instance)
  else request.eventId = String(given.eventId ?? '')
  sendRequest(instance, request)
}
