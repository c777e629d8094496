// The properties every later record carries: the stored super properties,
// the dynamic ones a function returns at each record, and the page's own
// (kept in memory only). Each change is refused while tracking is off.

import type { Properties } from './config'
import { collectsData, initializedConfig, initializedStore, type FendralDataInstance } from './instance'
import { checkNonEmptyProperties, checkProperties, isPlainObject } from './propertyChecker'

export function readSuperProperties(instance: FendralDataInstance): Properties {
  return initializedStore(instance).state.super_properties ?? {}
}

/** Merges: new keys are added, repeated keys replaced. */
export function setSuperProperties(instance: FendralDataInstance, properties: Properties): void {
  if (!collectsData(instance)) return
  if (!checkNonEmptyProperties(properties, instance.logger) && initializedConfig(instance).strict) {
    instance.logger.error('The paramater of setSuperProperties API requires object')
    return
  }
  if (!isPlainObject(properties)) return
  initializedStore(instance).set('super_properties', { ...readSuperProperties(instance), ...properties })
}

export function clearSuperProperties(instance: FendralDataInstance): void {
  if (!collectsData(instance)) return
  initializedStore(instance).set('super_properties', {})
}

export function unsetSuperProperty(instance: FendralDataInstance, name: string): void {
  if (!collectsData(instance)) return
  const next = { ...readSuperProperties(instance) }
  delete next[name]
  initializedStore(instance).set('super_properties', next)
}

export function setDynamicSuperProperties(instance: FendralDataInstance, fn: () => unknown): void {
  if (!collectsData(instance)) return
  if (typeof fn !== 'function') {
    instance.logger.warn('The paramater of setDynamicSuperProperties API requires function type')
    return
  }
  if (initializedConfig(instance).strict && !isPlainObject(fn())) {
    instance.logger.error('The return value of dynamic properties requires an object')
    return
  }
  instance.dynamicProperties = fn
}

export function setPageProperty(instance: FendralDataInstance, properties: Properties): void {
  if (!collectsData(instance)) return
  if (!checkProperties(properties, instance.logger) && initializedConfig(instance).strict) {
    instance.logger.error('Page property setting error')
    return
  }
  if (isPlainObject(properties)) instance.currentProps = { ...(instance.currentProps ?? {}), ...properties }
}
