// Who the records are about: the account id of a login and the distinct id
// the page sets. A change that sets anything new is told to the observers.

import {
  collectsData,
  initializedConfig,
  initializedStore,
  notifyObservers,
  readAccountId,
  readDistinctId,
  type FendralDataInstance,
} from './instance'
import { checkId } from './propertyChecker'
import { UUID } from './uuid'

/** The id (a number as its text), or null when strict mode refuses it. */
function acceptedId(instance: FendralDataInstance, given: unknown, refusal: string): { id: unknown; text: string } | null {
  const id = typeof given === 'number' ? String(given) : given
  if (!checkId(id, instance.logger) && initializedConfig(instance).strict) {
    instance.logger.error(refusal)
    return null
  }
  return { id, text: String(id) }
}

export function login(instance: FendralDataInstance, accountId: string | number): void {
  if (!collectsData(instance)) return
  const accepted = acceptedId(instance, accountId, 'The parameters of the login API must be strings')
  if (!accepted || accepted.text === readAccountId(instance)) return
  const text = accepted.text
  initializedStore(instance).set('account_id', text)
  instance.logger.info('[FendralData] Info: Login SDK, AccountId = ' + text)
  notifyObservers(instance, 'onAccountChanged', { accountId: text, distinctId: readDistinctId(instance) })
}

/** With `isChangeId` the visitor also gets a new distinct id. */
export function logout(instance: FendralDataInstance, isChangeId?: boolean): void {
  if (!collectsData(instance)) return
  const store = initializedStore(instance)
  if (isChangeId === true) store.state.distinct_id = UUID()
  store.set('account_id', '')
  instance.logger.info('[FendralData] Info: Logout SDK')
  notifyObservers(instance, 'onAccountChanged', { accountId: '', distinctId: readDistinctId(instance) })
}

export function setDistinctId(instance: FendralDataInstance, distinctId: string | number): void {
  if (!collectsData(instance)) return
  const accepted = acceptedId(instance, distinctId, 'The parameter of setDistinctId API requires a string')
  if (!accepted || accepted.text === readDistinctId(instance)) return
  const { id, text } = accepted
  // Outside strict mode a bad id gets this far: it is reported, not stored.
  if (typeof id === 'string' && id.trim() !== '') initializedStore(instance).set('distinct_id', id)
  instance.logger.info('[FendralData] Info: Setting distinct ID, DistinctId = ' + text)
  notifyObservers(instance, 'onAccountChanged', { accountId: readAccountId(instance), distinctId: readDistinctId(instance) })
}
