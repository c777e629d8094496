// `track` and `trackWithBeacon`: the event name and properties are checked
// (in strict mode a failed check drops the event), then the record is sent.
// The automatic page events skip the checks and the disabled list.

import { PAGE_HIDE_EVENT, PAGE_SHOW_EVENT, type Properties, type TrackCallback } from './config'
import { collectsData, initializedConfig, type FendralDataInstance } from './instance'
import { checkEventName, checkProperties } from './propertyChecker'
import { sendRequest } from './sendRequest'

/** Whether a checked call may go on: in strict mode only when every check passed. */
export function passesChecks(instance: FendralDataInstance, eventName: unknown, properties: unknown): boolean {
  const nameOk = checkEventName(eventName, instance.logger)
  const propertiesOk = nameOk ? checkProperties(properties, instance.logger) : false
  return !initializedConfig(instance).strict || (nameOk && propertiesOk)
}

/** `debugMode` is the debug mode of this event alone. */
export function trackEvent(
  instance: FendralDataInstance,
  eventName: string,
  properties?: Properties,
  time?: Date,
  callback?: TrackCallback,
  debugMode?: string,
): void {
  if (!collectsData(instance)) return
  const pageEvent = eventName === PAGE_SHOW_EVENT || eventName === PAGE_HIDE_EVENT
  if (!pageEvent) {
    if (initializedConfig(instance).disableEventList.includes(eventName)) return
    if (!passesChecks(instance, eventName, properties)) return
  }
  sendRequest(instance, { type: 'track', eventName, time, properties, callback, debugMode })
}

export function trackWithBeacon(instance: FendralDataInstance, eventName: string, properties?: Properties, time?: Date, callback?: TrackCallback): void {
  if (!collectsData(instance)) return
  if (eventName !== PAGE_HIDE_EVENT && !passesChecks(instance, eventName, properties)) return
  sendRequest(instance, { type: 'track', eventName, time, properties, callback, beacon: true })
}
