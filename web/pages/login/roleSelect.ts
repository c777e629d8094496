// Labels of the role choice's servers.

import { FOREIGN_SERVER_NAME_KEYS } from '../../services/login'

/** The server's label: its translation by the fixed table, else its id. */
export function serverLabel(serverId: string, translate: (key: string) => string): string {
  const key = Object.prototype.hasOwnProperty.call(FOREIGN_SERVER_NAME_KEYS, serverId) ? FOREIGN_SERVER_NAME_KEYS[serverId] : undefined
  return key ? translate(key) : serverId
}
