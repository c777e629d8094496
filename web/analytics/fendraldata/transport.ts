// The dispatch of a finished record: to the batch queue, or at once by beacon,
// XHR or image request, in the normal or the debug form.

import { AjaxTask } from './ajaxTask'
import type { BatchConsumer } from './batchConsumer'
import { beaconBody, hasBeacon, sendWithBeacon } from './beaconSender'
import { isDebugMode, type Config, type Properties, type TrackCallback } from './config'
import { sendRequestWithImage } from './imageSender'
import type { Logger } from './logger'
import type { AnalyticsRecord } from './recordBuilder'
import { debugQueryText, normalQueryText, requestAddress, withAppIdParameter } from './serialise'

export interface DispatchContext {
  config: Config
  batchConsumer: BatchConsumer | null
  logger: Logger
  deviceId: string
}

export interface DispatchOptions {
  callback?: TrackCallback
  beacon?: boolean
  /** A debug mode for this event alone. */
  debugMode?: string
}

export function dispatchRecord(record: AnalyticsRecord, ctx: DispatchContext, options: DispatchOptions = {}): void {
  const { config } = ctx
  const item = record.data[0] as Properties
  const perEventDebug = isDebugMode(options.debugMode)
  const debugMode = perEventDebug ? options.debugMode : config.mode
  const debug = isDebugMode(debugMode)
  if (ctx.batchConsumer && !debug && !options.beacon) {
    ctx.batchConsumer.add(item)
    return
  }
  const debugFields = { deviceId: ctx.deviceId, appId: config.appId, dryRun: debugMode === 'debug_only' }
  const queryText = withAppIdParameter(
    debug ? debugQueryText(item, debugFields) : normalQueryText(record),
    config.xDataAppId,
  )
  if (options.beacon && hasBeacon()) {
    sendWithBeacon(config.serverUrl ?? '', beaconBody(record, item, debug ? debugFields : null))
    return
  }
  const endpoint = perEventDebug ? `${config.originalUrl ?? ''}/data_debug` : (config.serverUrl ?? '')
  if (config.send_method === 'ajax') {
    new AjaxTask({
      data: queryText,
      url: endpoint,
      tryCount: config.tryCount,
      success: options.callback,
      debug,
      timeoutMs: config.dataSendTimeout,
      logger: ctx.logger,
    }).run()
    return
  }
  sendRequestWithImage(requestAddress(endpoint, queryText), {
    timeoutMs: config.dataSendTimeout,
    crossOrigin: config.imgUseCrossorigin,
    callback: options.callback,
  })
}
