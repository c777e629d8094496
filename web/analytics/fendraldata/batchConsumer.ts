// Queued sending: event items wait in local storage and leave in groups of at
// most 50 by XHR, one post in flight at a time. Each window keeps its own
// queue (the key carries its label) so that windows sharing the storage do
// not overwrite or repeat each other's items, and the queue never holds more
// than `maxLimit` items.

import type { BatchOptions, Properties } from './config'
import type { Logger } from './logger'
import { normalQueryText } from './serialise'
import { parseJsonArray, readLocal, removeLocal, writeLocal } from './webStorage'

export const STORAGE_PREFIX = 'fa_jssdk_'
export const TAB_STORAGE_PREFIX = 'fab_'
export const BATCH_RECORD_LIMIT = 50
const WRITE_INTERVAL_MS = 500
const SEND_GUARD_EXTRA_MS = 500

export interface BatchConfig {
  size: number
  interval: number
  maxLimit: number
}

export function resolveBatchConfig(batch: boolean | BatchOptions | undefined): BatchConfig {
  const given = typeof batch === 'object' && batch !== null ? batch : {}
  const size = typeof given.size === 'number' ? Math.min(30, Math.max(1, given.size)) : 6
  return {
    size,
    interval: typeof given.interval === 'number' ? given.interval : 6000,
    maxLimit: typeof given.maxLimit === 'number' ? given.maxLimit : 500,
  }
}

export function batchStorageKey(appId: string, windowLabel?: string): string {
  return windowLabel ? `${STORAGE_PREFIX}${appId}_${windowLabel}` : `${STORAGE_PREFIX}${appId}`
}

export interface BatchPost {
  data: string
  timeoutMs: number
  success(): void
  failure(): void
}

export interface BatchConsumerOptions {
  appId: string
  persistencePrefix: string
  windowLabel?: string
  batch: boolean | BatchOptions | undefined
  dataSendTimeout: number
  logger: Logger
  /** Posts one batch (an XHR sender without retries in the library). */
  post(request: BatchPost): void
  now?: () => number
  /** The standalone build prints each item it takes over from the legacy per-tab storage. */
  printMigrated?: boolean
}

export class BatchConsumer {
  readonly config: BatchConfig
  readonly storageKey: string
  batchList: Properties[] = []
  dataHasChange = false
  dataSendTimeStamp = 0
  private writeTimer: ReturnType<typeof setInterval> | null = null
  private sendTimer: ReturnType<typeof setTimeout> | null = null
  private readonly options: BatchConsumerOptions
  private readonly now: () => number

  constructor(options: BatchConsumerOptions) {
    this.options = options
    this.now = options.now ?? Date.now
    this.config = resolveBatchConfig(options.batch)
    this.storageKey = batchStorageKey(options.appId, options.windowLabel)
    this.restore()
  }

  private restore(): void {
    try {
      const stored = parseJsonArray(readLocal(this.storageKey))
      if (stored) this.batchList = stored as Properties[]
      const tabListKey = `${this.options.persistencePrefix}${TAB_STORAGE_PREFIX}${this.options.appId}`
      const tabKeys = parseJsonArray(readLocal(tabListKey))
      if (tabKeys) {
        for (const key of tabKeys) {
          const item: unknown = JSON.parse(readLocal(String(key)) ?? 'null')
          if (item !== null && item !== undefined) {
            if (this.options.printMigrated) console.log(item)
            this.batchList.push(item as Properties)
          }
          removeLocal(String(key))
        }
        removeLocal(tabListKey)
      }
      while (this.batchList.length > this.config.maxLimit) this.batchList.shift()
    } catch (error) {
      this.options.logger.error(error)
    }
  }

  /** Starts the write loop (every 500 ms) and the send loop (every `interval`). */
  batchInterval(): void {
    this.writeTimer ??= setInterval(() => this.loopWrite(), WRITE_INTERVAL_MS)
    this.loopSend()
  }

  stop(): void {
    if (this.writeTimer !== null) clearInterval(this.writeTimer)
    if (this.sendTimer !== null) clearTimeout(this.sendTimer)
    this.writeTimer = null
    this.sendTimer = null
  }

  private loopWrite(): void {
    if (!this.dataHasChange) return
    this.dataHasChange = false
    this.write()
  }

  private loopSend(): void {
    this.sendTimer = setTimeout(() => {
      this.batchSend()
      this.loopSend()
    }, this.config.interval)
  }

  private write(): void {
    writeLocal(this.storageKey, JSON.stringify(this.batchList))
  }

  add(item: Properties): void {
    while (this.batchList.length >= this.config.maxLimit && this.batchList.length > 0) this.batchList.shift()
    this.batchList.push(item)
    this.dataHasChange = true
    if (this.batchList.length > this.config.size) this.batchSend()
  }

  batchSend(): void {
    const now = this.now()
    if (this.dataSendTimeStamp !== 0 && now - this.dataSendTimeStamp < this.options.dataSendTimeout + SEND_GUARD_EXTRA_MS) return
    this.dataSendTimeStamp = now
    const items = this.batchList.slice(0, BATCH_RECORD_LIMIT)
    if (items.length === 0) return
    const record = { data: items, '#app_id': this.options.appId, '#flush_time': now }
    this.options.logger.info('[FendralData] Debug: Send event, Request =', record)
    this.options.post({
      data: normalQueryText(record),
      timeoutMs: this.options.dataSendTimeout,
      success: () => this.batchRemove(items),
      failure: () => {
        this.dataSendTimeStamp = 0
      },
    })
  }

  /** Removes the items that were sent (by identity: the head may have moved meanwhile). */
  batchRemove(sent: readonly Properties[]): void {
    this.dataSendTimeStamp = 0
    const gone = new Set(sent)
    this.batchList = this.batchList.filter((item) => !gone.has(item))
    this.dataHasChange = false
    this.write()
    if (this.batchList.length > 0) this.flush()
  }

  flush(): void {
    if (this.sendTimer !== null) clearTimeout(this.sendTimer)
    this.batchSend()
    this.loopSend()
  }
}
