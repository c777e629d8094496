// The REST service's operations, one function each, all through the page's
// one client. Each returns the reply envelope as the client resolved it;
// callers take the payload out with `unwrapApiData` where they need it.
// Paths are written exactly as the service expects them: the client's
// in-flight rule keys on this text, so two operations sharing a path (creating
// and deleting a preset) cannot overlap.

import { ApiHost } from '../shell/buildConstants'
import { Request, REQUEST_TIMEOUT_MS, unwrapApiData, type ApiEnvelope } from './apiClient'
import { renewTokenBeforeRequest, setTokenRenewalRequest, type AuthTokenData } from './tokenRenewal'
import type { PlayerQueryResult, UserInfo } from './authSession'

export * from './apiShaping'

/** The page's one client of the REST service. */
export const jsonpClient = new Request(
  { baseURL: ApiHost, timeout: REQUEST_TIMEOUT_MS },
  { beforeRequest: (url) => renewTokenBeforeRequest(url) },
)

export interface LoginArgs {
  cuid: string
  puid: string
  channelId: number
  userid: string
  cname: string
  accessToken: string
  source: string
  playerId: number
  serverId: string
  is_domestic: 0 | 1
}

export interface AppearanceChoice {
  character_asset_id: number
  accessory_asset_id: number
  emote_asset_ids: number[]
}

export interface ActivityConfig {
  server_time: number
  assets_host: string
  assets_json_ts: number
}

export interface ChestOpenResult {
  click_consume: number
  asset_id: number
  asset_name: string
  asset_type: string
  rarity_type: string
}

export function Login(
  cuid: string,
  puid: string,
  channelId: number,
  userid: string,
  cname: string,
  accessToken: string,
  source: string,
  playerId: number,
  serverId: string,
  is_domestic: 0 | 1,
): Promise<ApiEnvelope<AuthTokenData>> {
  const body: LoginArgs = { cuid, puid, channelId, userid, cname, accessToken, source, playerId, serverId, is_domestic }
  return jsonpClient.post('api/auth/login', body)
}

export function userLogout(click_num: number): Promise<ApiEnvelope> {
  return jsonpClient.post('/api/frontend/user/logout', { click_num })
}

export function userInfo(): Promise<ApiEnvelope<UserInfo>> {
  return jsonpClient.get('api/frontend/user/me')
}

export function uidSendCode(playerId: number): Promise<ApiEnvelope> {
  return jsonpClient.post('api/auth/uid-send-code', { playerId })
}

export function uidLogin(playerId: number, code: number): Promise<ApiEnvelope<AuthTokenData>> {
  return jsonpClient.post('api/auth/uid-login', { playerId, code })
}

export function queryPlayer(
  cuid: string,
  is_domestic: 0 | 1,
  accessToken: string,
  cname: string,
): Promise<ApiEnvelope<PlayerQueryResult>> {
  return jsonpClient.post('api/auth/player/query', { cuid, is_domestic, accessToken, cname })
}

export function refreshToken(): Promise<ApiEnvelope<boolean>> {
  return jsonpClient.get('api/frontend/user/renew-token')
}

export function activityInfo(): Promise<ApiEnvelope<ActivityConfig>> {
  return jsonpClient.get('api/common/activity-config', undefined, { loading: true, reload: true })
}

export function atlas(): Promise<ApiEnvelope> {
  return jsonpClient.get('api/common/atlas', undefined, { loading: true, reload: true })
}

export function updateUserAppearance(choice: AppearanceChoice): Promise<ApiEnvelope> {
  const { character_asset_id, accessory_asset_id, emote_asset_ids } = choice
  return jsonpClient.put('api/frontend/user/me/appearance', { character_asset_id, accessory_asset_id, emote_asset_ids })
}

export function getPresetList(): Promise<ApiEnvelope> {
  return jsonpClient.get('/api/frontend/presets')
}

export function createPreset(choice: AppearanceChoice): Promise<ApiEnvelope> {
  const { character_asset_id, accessory_asset_id, emote_asset_ids } = choice
  return jsonpClient.post('api/frontend/presets', { character_asset_id, accessory_asset_id, emote_asset_ids })
}

export function deletePreset(preset_id: number): Promise<ApiEnvelope> {
  return jsonpClient.delete('api/frontend/presets', { preset_id })
}

export function getBagList(): Promise<ApiEnvelope> {
  return jsonpClient.post('api/frontend/bags/list', {})
}

export function synthesisAtlas(asset_ids: number[]): Promise<ApiEnvelope> {
  return jsonpClient.post('api/frontend/assets/synthesis', { asset_ids })
}

export function synthesisAtlasSame(asset_ids: number[]): Promise<ApiEnvelope> {
  return jsonpClient.post('api/frontend/assets/synthesis/same-level', { asset_ids })
}

export function redeemUse(code: string): Promise<ApiEnvelope> {
  return jsonpClient.post('api/frontend/redeems/use', { code })
}

export function createRoom(): Promise<ApiEnvelope<{ room_no: string }>> {
  return jsonpClient.post('api/frontend/rooms', {})
}

export function joinRoom(room_no: string): Promise<ApiEnvelope> {
  return jsonpClient.post('api/frontend/rooms/join', { room_no })
}

export function favoriteAsset(asset_id: number): Promise<ApiEnvelope> {
  return jsonpClient.post('api/frontend/assets/favorites', { asset_id })
}

export function unfavoriteAsset(asset_id: number): Promise<ApiEnvelope> {
  return jsonpClient.post('api/frontend/assets/favorites/cancel', { asset_id })
}

export function openChest(args: { place: 'left' | 'right'; click_num: number }): Promise<ApiEnvelope<ChestOpenResult>> {
  return jsonpClient.post('api/frontend/chests/open', { place: args.place, click_num: args.click_num })
}

setTokenRenewalRequest(async () => unwrapApiData(await refreshToken()))
