// `init`: the configuration completed and checked, the persistence with the
// device id, the batch queue when one is asked for, and the automatic page
// events. A second `init` keeps the first configuration.

import { AjaxTask } from './ajaxTask'
import { BatchConsumer } from './batchConsumer'
import { DEFAULT_CONFIG, DEFAULT_LEGACY_STORAGE_KEY, LIB_VERSION, isDebugMode, type Config, type FendralDataConfig } from './config'
import { readDeviceId, type FendralDataInstance } from './instance'
import { librarySettings } from './librarySettings'
import { PageLifeCycle, type PageLifeCycleHost } from './pageLifeCycle'
import { FendralDataPersistence } from './persistence'
import { collectorBase } from './serialise'
import { isLocalStorageSupported, parseJsonObject, readLocal } from './webStorage'

/** The instance is also the host of its page events, which go through its own `track`. */
export function initialize(instance: FendralDataInstance & PageLifeCycleHost, given: FendralDataConfig): void {
  if (!given || typeof given.appId !== 'string' || given.appId.trim() === '') return
  if (typeof given.serverUrl !== 'string' || given.serverUrl.trim() === '') return
  if (instance.config) {
    instance.logger.info('The FendralData libraray has been initialized.')
    return
  }
  const config = { ...DEFAULT_CONFIG, ...given } as Config
  instance.config = config
  instance.currentProps ??= {}
  instance.observers = []
  adoptLegacyId(instance, config, given)
  const persistence = new FendralDataPersistence(config, instance.logger, { arbiter: librarySettings.arbiter() })
  instance.persistence = persistence
  config.appId = config.appId.replace(/\s+/g, '')
  instance.logger.showLog = config.showLog
  if (!['image', 'ajax', 'beacon'].includes(config.send_method)) {
    instance.logger.info('send_method', config.send_method, 'is not supported. Changed to image as default value')
    config.send_method = 'image'
  }
  config.originalUrl = collectorBase(config.serverUrl ?? '')
  config.serverUrl = `${config.originalUrl}${isDebugMode(config.mode) ? '/data_debug' : '/sync_js'}`
  if (config.batch !== undefined && config.batch !== false && isLocalStorageSupported()) startBatchConsumer(instance, config)
  instance.pageLifeCycle = new PageLifeCycle(instance, config.autoTrack, config.disablePresetProperties)
  instance.pageLifeCycle.start()
  void persistence.identityReady.then(() => {
    instance.logger.info(
      `[FendralData] Info: FDAnalytics SDK initialize success, ServerUrl = ${config.serverUrl}` +
        `, Mode = ${config.mode ?? 'normal'}, DeviceId = ${readDeviceId(instance)}, Lib = js, LibVersion = ${LIB_VERSION}`,
    )
  })
}

/** The device id of the older library's record, unless the page turned that off. */
function adoptLegacyId(instance: FendralDataInstance, config: Config, given: FendralDataConfig): void {
  if (given.useLegacyConfig === false) return
  try {
    const legacy = parseJsonObject(readLocal(config.legacyStorageKey ?? DEFAULT_LEGACY_STORAGE_KEY))
    if (legacy && typeof legacy.device_id === 'string') config.uuid = legacy.device_id
  } catch (error) {
    instance.logger.warn(error)
  }
}

function startBatchConsumer(instance: FendralDataInstance, config: Config): void {
  const batchConsumer = new BatchConsumer({
    appId: config.appId,
    persistencePrefix: config.persistencePrefix,
    windowLabel: config.windowLabel,
    batch: config.batch,
    dataSendTimeout: config.dataSendTimeout,
    logger: instance.logger,
    printMigrated: librarySettings.printMigratedQueueItems,
    post: ({ data, timeoutMs, success, failure }) =>
      new AjaxTask({ data, url: config.serverUrl ?? '', tryCount: 0, success, failure, timeoutMs, logger: instance.logger }).run(),
  })
  instance.batchConsumer = batchConsumer
  batchConsumer.batchInterval()
}
