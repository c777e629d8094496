// `initInstance`: a master makes a second instance under a name, with the
// master's device id and, unless asked for, no persistence of its own. The
// master also carries it as a property of that name.

import { MASTER_INSTANCE_NAME, type FendralDataConfig } from './config'
import { readDeviceId, type FendralDataInstance } from './instance'
import type { PageLifeCycleHost } from './pageLifeCycle'
import { initialize } from './setUp'

/** `create` makes the bound instance, so that this step need not import the binding. */
export function initNamedInstance<T extends FendralDataInstance & PageLifeCycleHost>(
  master: FendralDataInstance,
  name: string,
  given: FendralDataConfig,
  create: (name: string) => T,
): T | undefined {
  if (master.name !== MASTER_INSTANCE_NAME || !master.config) return undefined
  const instance = create(name)
  const persistenceEnabled = given.persistenceEnabled === true
  initialize(instance, {
    ...master.config,
    ...given,
    _name: name,
    persistenceEnabled,
    persistencePrefix: persistenceEnabled ? `${master.config.persistencePrefix}_${name}` : master.config.persistencePrefix,
    serverUrl: given.serverUrl ?? master.config.originalUrl,
    uuid: readDeviceId(master),
    useLegacyConfig: false,
  })
  master.instances.set(name, instance)
  ;(master as unknown as Record<string, unknown>)[name] = instance
  return instance
}
