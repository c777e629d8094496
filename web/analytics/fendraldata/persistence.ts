// The persisted record of one storage name: identity, super properties, event
// timers and the tracking flags, kept as one JSON text in local storage (or a
// cookie) and written whole on every change.

import type { Config, PersistedState } from './config'
import type { IdentityArbiter } from './identityClaim'
import type { Logger } from './logger'
import { UUID } from './uuid'
import {
  isLocalStorageSupported,
  parseJsonObject,
  readCookie,
  readLocal,
  removeCookie,
  subDomain,
  writeCookie,
  writeLocal,
} from './webStorage'

export type PersistenceMedium = 'localStorage' | 'cookie'

export interface PersistenceOptions {
  /** Settles the device id of a first start among the pages of the origin; null: this page decides alone. */
  arbiter?: IdentityArbiter | null
  newId?: () => string
}

/** The storage name of a configuration's record. */
export function persistenceName(config: Pick<Config, 'persistencePrefix' | 'cookiePrefix' | 'crossSubDomain'>, host?: string): string {
  const prefix = config.persistencePrefix || config.cookiePrefix || ''
  if (config.crossSubDomain !== false) return `${prefix}_cross`
  const sub = subDomain(host)
  return `${prefix}_${sub === '' ? 'root' : sub}`
}

export class FendralDataPersistence {
  state: PersistedState = {}
  readonly enabled: boolean
  readonly name: string
  readonly medium: PersistenceMedium
  /** Resolves once the record holds its device id (at once unless a first start is being settled). */
  readonly identityReady: Promise<void>
  private claiming = false
  private readonly crossSubDomain: boolean

  constructor(config: Config, logger: Logger, options: PersistenceOptions = {}) {
    this.enabled = config.persistenceEnabled !== false
    this.crossSubDomain = config.crossSubDomain !== false
    this.name = persistenceName(config)
    let medium: string = config.persistence
    if (this.enabled) {
      if (medium !== 'localStorage' && medium !== 'cookie') {
        logger.info(`Unknown persistence type ${medium}; falling back to cookie`)
        medium = 'cookie'
      }
      if (medium === 'localStorage' && !isLocalStorageSupported()) medium = 'cookie'
      if (medium === 'cookie') logger.info('localStorage is not support by the browser; falling back to cookie')
    }
    this.medium = medium === 'cookie' ? 'cookie' : 'localStorage'
    if (this.enabled) this.load()
    this.identityReady = this.settleIdentity(config, logger, options)
  }

  private load(): void {
    if (this.medium === 'localStorage') {
      const cookieText = readCookie(this.name)
      if (cookieText !== null) removeCookie(this.name, this.crossSubDomain)
      const migrated = parseJsonObject(cookieText)
      if (migrated) {
        this.state = { ...migrated }
        this.save()
        return
      }
      this.state = { ...(parseJsonObject(readLocal(this.name)) ?? {}) }
      return
    }
    this.state = { ...(parseJsonObject(readCookie(this.name)) ?? {}) }
  }

  private settleIdentity(config: Config, logger: Logger, options: PersistenceOptions): Promise<void> {
    if (this.state.distinct_id) return Promise.resolve()
    const candidate = config.uuid || (options.newId ?? UUID)()
    if (this.state.device_id) {
      logger.warn(`Current device_id is ${this.state.device_id}, it couldn't been set to: ${candidate}`)
      this.set('distinct_id', candidate)
      return Promise.resolve()
    }
    const arbiter = this.enabled ? options.arbiter : null
    if (!arbiter) {
      this.adopt(candidate)
      return Promise.resolve()
    }
    this.claiming = true
    return arbiter.claim(this.name, candidate).then(
      (winner) => this.adopt(winner || candidate),
      () => this.adopt(candidate),
    )
  }

  private adopt(id: string): void {
    this.claiming = false
    this.state.device_id = id
    // A distinct id given meanwhile (setDistinctId, logout) stays.
    if (!this.state.distinct_id) this.state.distinct_id = id
    this.save()
  }

  get isSettlingIdentity(): boolean {
    return this.claiming
  }

  get<K extends keyof PersistedState>(field: K): PersistedState[K] {
    return this.state[field]
  }

  set<K extends keyof PersistedState>(field: K, value: PersistedState[K]): void {
    this.state[field] = value
    this.save()
  }

  /** Writes the whole record; while the device id is being settled, the write waits for it. */
  save(): void {
    if (!this.enabled || this.claiming) return
    const text = JSON.stringify(this.state)
    if (this.medium === 'localStorage') writeLocal(this.name, text)
    else writeCookie(this.name, text, this.crossSubDomain)
  }
}
