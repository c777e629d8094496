// Every recording call ends here: the request is built into an item with the
// standing properties, encrypted for ajax, wrapped into a record, told to
// the observers and handed to the transport (or the batch queue).

import { isDebugMode } from './config'
import { encryptItem } from './encryption'
import { initializedConfig, initializedStore, notifyObservers, readDeviceId, type FendralDataInstance, type SendRequest } from './instance'
import { pageEnvironment } from './presetProperties'
import { buildEventItem, wrapRecord } from './recordBuilder'
import { dispatchRecord } from './transport'
import { UUIDv4 } from './uuid'

export function sendRequest(instance: FendralDataInstance, request: SendRequest): void {
  const store = initializedStore(instance)
  if (store.isSettlingIdentity) {
    // Until this start's device id is settled with the other pages, events wait with their own time.
    const held = { ...request, time: request.time instanceof Date ? request.time : new Date() }
    void store.identityReady.then(() => sendRequest(instance, held))
    return
  }
  const config = initializedConfig(instance)
  let item = buildEventItem(request, {
    config,
    state: store.state,
    currentProps: instance.currentProps ?? {},
    dynamicProperties: instance.dynamicProperties,
    env: pageEnvironment(),
    now: Date.now(),
    logger: instance.logger,
    timerUsed: () => store.save(),
  })
  if (config.send_method === 'ajax') item = encryptItem(item, config.secretKey, instance.logger)
  const record = wrapRecord([item], config.appId, Date.now(), config.zoneOffset)
  notifyObservers(instance, 'onDataEnqueue', { appId: config.appId, event: item })
  instance.logger.info('[FendralData] Info: Enqueue data : ', record)
  if (config.useAppTrack) instance.logger.warn('[FendralData] Info: Not support useAppTrack')
  if (request.beacon) item['#uuid'] = UUIDv4()
  dispatchRecord(record, { config, batchConsumer: instance.batchConsumer, logger: instance.logger, deviceId: readDeviceId(instance) }, request)
}

/** Sends the batch queue now; in debug mode every record went out at once anyway. */
export function flushBatch(instance: FendralDataInstance): void {
  if (instance.batchConsumer && !isDebugMode(instance.config?.mode)) instance.batchConsumer.flush()
}
