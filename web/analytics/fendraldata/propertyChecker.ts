// Name and value checks. Each failure prints its warning; whether the call
// then stops is the caller's choice (strict mode).

import { KEY_NAME_MATCH_REGEX } from './config'
import type { Logger } from './logger'

const ID_PATTERN = /^.{1,63}$/

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) && !(value instanceof Date)
}

function isSupportedValue(value: unknown): boolean {
  return (
    typeof value === 'string' ||
    typeof value === 'number' ||
    typeof value === 'boolean' ||
    value instanceof Date ||
    Array.isArray(value) ||
    isPlainObject(value)
  )
}

export function checkEventName(name: unknown, logger: Logger): boolean {
  if (typeof name === 'string' && KEY_NAME_MATCH_REGEX.test(name)) return true
  logger.warn(
    'Please check the parameter format, eventName must be an English letter or a string starting with \'_\', containing letters and numbers with no more than 50 characters: ' +
      String(name),
  )
  return false
}

function checkKeysAndValues(properties: Record<string, unknown>, logger: Logger): boolean {
  let valid = true
  for (const [key, value] of Object.entries(properties)) {
    if (!KEY_NAME_MATCH_REGEX.test(key)) {
      logger.warn('invalid key: ' + key)
      logger.warn(
        'Please check the parameter format, the key of properties can only start with a letter, contain numbers, letters and underscores _, and the maximum length is 50 characters',
      )
      valid = false
    }
    if (!isSupportedValue(value)) {
      logger.warn(
        'The format of Data-',
        key,
        value,
        ' does not meet the requirements and may not be stored correctly. The attribute value only supports String, Number, Date, Boolean, Array，Object',
      )
    }
  }
  return valid
}

/** Event properties: missing passes; anything but an object fails; keys must match the pattern. */
export function checkProperties(properties: unknown, logger: Logger): boolean {
  if (properties === undefined || properties === null) return true
  if (!isPlainObject(properties)) return false
  return checkKeysAndValues(properties, logger)
}

/** Super properties and user-profile properties: a non-empty object with valid keys. */
export function checkNonEmptyProperties(properties: unknown, logger: Logger): properties is Record<string, unknown> {
  if (!isPlainObject(properties) || Object.keys(properties).length === 0) {
    logger.warn('properties must be objects and have values')
    return false
  }
  return checkKeysAndValues(properties, logger)
}

export function checkId(id: unknown, logger: Logger): id is string {
  if (typeof id === 'string' && ID_PATTERN.test(id)) return true
  logger.warn('User id must be a string that cannot be empty and is less than 64 bits')
  return false
}

export { isPlainObject }
