// `getPresetProperties`: what the library detects of the page and the
// device, in the page's names and, on request, in the records' '#' names.

import { formatTimeZone } from './dateFormat'
import { initializedConfig, readDeviceId, type FendralDataInstance } from './instance'
import { detectBrowser, detectOs, pageEnvironment } from './presetProperties'

export function readPresetProperties(instance: FendralDataInstance) {
  const env = pageEnvironment()
  const config = initializedConfig(instance)
  const browser = detectBrowser(env.userAgent, instance.logger)
  const zone = typeof config.zoneOffset === 'number' && config.zoneOffset !== 0 ? config.zoneOffset : undefined
  const preset = {
    os: detectOs(typeof env.userAgent === 'string' ? env.userAgent : ''),
    screenWidth: env.screenWidth,
    screenHeight: env.screenHeight,
    browser: browser.type,
    browserVersion: browser.version,
    deviceId: readDeviceId(instance),
    zoneOffset: formatTimeZone(new Date(), zone),
  }
  return {
    ...preset,
    toEventPresetProperties: () => ({
      '#os': preset.os,
      '#screen_width': preset.screenWidth,
      '#screen_height': preset.screenHeight,
      '#browser': preset.browser,
      '#browser_version': preset.browserVersion,
      '#device_id': preset.deviceId,
      '#zone_offset': preset.zoneOffset,
    }),
  }
}
