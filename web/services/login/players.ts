// The account's characters as the player query answers them: the servers of
// the role choice, and the player of a login without one.

import type { ForeignRoleOption, ForeignServerOption, PlayerItem } from '../authSession'
import { textOf } from './state'

/** Translation keys of the server names the role choice shows; other ids are shown as they are. */
export const FOREIGN_SERVER_NAME_KEYS: Readonly<Record<string, string>> = {
  '591d6af3a3090d8ea00d8f86cf6d7501': 'server.serverAmerica',
  '6eb2a235b30d05efd77bedb5cf60999e': 'server.serverEurope',
  '86d52186155b148b5c138ceb41be9650': 'server.serverAsia',
  '919752ae5ea09c1ced910dd668a63ffb': 'server.serverHMT',
  '10cd7254d57e58ae560b15d51e34b4c8': 'server.serverSEA',
  e2cbdad7edbf0d6adf477fce250bf0ea: 'server.serverHMT',
  '237ef57ab0a8b33f31f8b51ccab6eb52': 'server.serverSEA',
}

/** The player query's channel id as a number, 0 when it is not one. */
export function resolveChannelId(result: { channelId?: unknown } | null | undefined): number {
  const raw = result?.channelId
  const value = typeof raw === 'number' ? raw : typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : NaN
  return Number.isFinite(value) ? value : 0
}

/** One server per id in the order ids first occur; items without a server id are skipped. */
export function buildForeignRoleSelectData(items: unknown): ForeignServerOption[] {
  const servers = new Map<string, ForeignServerOption>()
  for (const item of Array.isArray(items) ? (items as Array<Partial<PlayerItem> | null>) : []) {
    if (typeof item !== 'object' || item === null) continue
    const serverId = textOf(item.serverId).trim()
    if (serverId === '') continue
    const id = textOf(item.playerId)
    const role: ForeignRoleOption = { id, name: textOf(item.playerName), server_id: serverId, role_id: id }
    const server = servers.get(serverId)
    if (server) server.roles.push(role)
    else servers.set(serverId, { serverId, name: serverId, roles: [role] })
  }
  return [...servers.values()]
}

/** The first item's player and server, for a login without a role choice. */
export function pickLoginPlayerFields(items: unknown): { playerId: number; serverId: string } {
  const first = Array.isArray(items) ? (items[0] as Partial<PlayerItem> | undefined) : undefined
  if (typeof first !== 'object' || first === null) return { playerId: 0, serverId: '0' }
  const playerId = Number(first.playerId)
  const serverId = textOf(first.serverId)
  return { playerId: Number.isFinite(playerId) ? playerId : 0, serverId: serverId === '' ? '0' : serverId }
}
