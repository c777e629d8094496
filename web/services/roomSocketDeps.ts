// What the room channel needs from the rest of the page, as one record so
// that tests can replace the socket library, the clocks of the network and
// the service calls. The defaults wire the real services; the account and
// its clicks come from the page that runs the channel (`RoomAccount`), as
// they live in the window's models, a floor above the services.

import io, { type ClientOptions, type ClientSocket } from 'socket.io-client'
import { reportCreateRoomFail, reportCreateRoomSucc, reportJoinRoomFail, reportJoinRoomSucc, reportLeaveRoomFail, reportLeaveRoomSucc } from '../analytics/tracking'
import { ApiHost } from '../shell/buildConstants'
import { getCookie } from '../shell/cookie'
import { i18n } from '../shell/i18n'
import { listenAuthLoginSuccess, listenAuthLogout } from '../shell/modalBridge'
import type { UnlistenFn } from '../shell/bridge'
import { showToast } from './toast'
import { reportAlert } from './alertReport'
import { handleSocketAckCode, parseSocketAckCode, unwrapApiData } from './apiClient'
import { createRoom, joinRoom, userInfo } from './apiEndpoints'
import { isApiSuccess } from './apiErrors'
import { logSocketAckError, logSocketConnectError, logSocketConnected, logSocketDisconnected, type LogLevel } from './appLog'
import {
  getAppearanceAssetById,
  resolveAppearanceAssetFileKey,
  resolvePetAssetIdFromAppearanceId,
  waitForAppearanceAssetCatalog,
} from './appearanceCatalog'
import { logoutAccount } from './authSession'
import { logDiagnostic, type DiagnosticFields } from './diagnosticLog'
import { codeError, parseApiErrorCode, showApiErrorToast } from './errcode'
import { networkSnapshot, reportNetworkTransportFailure, type NetworkStatus } from './networkMonitor'
import type { AssetKind } from './roomMessages'
import { TOKEN_COOKIE } from './tokenRenewal'

export type { ClientOptions, ClientSocket }

export interface RoomUser {
  id?: unknown
  cuid?: unknown
  room_no?: unknown
}

export interface RoomTracking {
  succ(action: 'create' | 'join' | 'leave', room: string): void
  fail(action: 'create' | 'join' | 'leave', code: string): void
}

/** The clicks counted in a report: all of them, and how many of those were counted here. */
export interface ClickReportGross {
  total: number
  includedLocal: number
}

/** The signed-in user and the click total, as the page keeps them. */
export interface RoomAccount {
  user(): RoomUser | null
  patchRoomNo(room: string): void
  applyClickReportSuccess(total: number, includedLocal: number): void
  resolveClickReportGrossTotal(): Promise<ClickReportGross>
  persistCumulativeClickCount(total: number, cuid: unknown): Promise<void>
}

export interface RoomSocketDeps extends RoomAccount {
  connect(url: string, options: ClientOptions): ClientSocket
  apiHost(): string
  token(): string
  networkStatus(): NetworkStatus
  reportNetworkTransportFailure(reason: string): void
  createRoom(): Promise<unknown>
  joinRoom(room: string): Promise<unknown>
  userInfo(): Promise<unknown>
  unwrapApiData(body: unknown): unknown
  parseApiErrorCode(error: unknown): number | undefined
  showApiErrorToast(error: unknown): void
  codeError(code: number): string
  parseSocketAckCode(ack: unknown): number | undefined
  isApiSuccess(code: unknown): boolean
  handleSocketAckCode(ack: unknown): void
  logoutAccount(): void
  logDiagnostic(area: string, event: string, fields: DiagnosticFields, level: LogLevel): void
  logSocketConnected(): void
  logSocketDisconnected(reason: string): void
  logSocketConnectError(detail: string): void
  logSocketAckError(event: string, code: number): void
  reportAlert(key: string): void
  waitForAppearanceCatalog(ms: number): Promise<boolean>
  assetFileKey(id: number): string
  characterOffsets(id: number): { x: number; y: number } | null
  warnMappingMiss(kind: AssetKind, assetId: number): void
  showToast(text: string): void
  t(key: string): string
  tracking: RoomTracking
  storage(): Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>
  page(): EventTarget
  listenLoginSuccess(callback: () => void): Promise<UnlistenFn>
  listenLogout(callback: () => void): Promise<UnlistenFn>
  now(): number
}

const trackSucc = { create: reportCreateRoomSucc, join: reportJoinRoomSucc, leave: reportLeaveRoomSucc }
const trackFail = { create: reportCreateRoomFail, join: reportJoinRoomFail, leave: reportLeaveRoomFail }

export function defaultRoomSocketDeps(account: RoomAccount): RoomSocketDeps {
  return {
    ...account,
    connect: (url, options) => io(url, options),
    apiHost: () => String(ApiHost ?? '').trim(),
    token: () => getCookie(TOKEN_COOKIE) ?? '',
    networkStatus: () => networkSnapshot.status,
    reportNetworkTransportFailure,
    createRoom,
    joinRoom,
    userInfo,
    unwrapApiData,
    parseApiErrorCode,
    showApiErrorToast: (error) => void showApiErrorToast(error),
    codeError: (code) => codeError(code, { appendCode: false }),
    parseSocketAckCode,
    isApiSuccess,
    handleSocketAckCode: (ack) => void handleSocketAckCode(ack),
    logoutAccount,
    logDiagnostic: (area, event, fields, level) => void logDiagnostic(area, event, fields, level),
    logSocketConnected: () => void logSocketConnected(),
    logSocketDisconnected: (reason) => void logSocketDisconnected(reason),
    logSocketConnectError: (detail) => void logSocketConnectError(detail),
    logSocketAckError: (event, code) => void logSocketAckError(event, code),
    reportAlert,
    waitForAppearanceCatalog: waitForAppearanceAssetCatalog,
    assetFileKey: resolveAppearanceAssetFileKey,
    characterOffsets: (id) => {
      const entry = getAppearanceAssetById(resolvePetAssetIdFromAppearanceId(id)) ?? getAppearanceAssetById(id)
      if (!entry || entry.asset_type !== 'character_skin') return null
      return { x: Number(entry.offset_x) || 0, y: Number(entry.offset_y) || 0 }
    },
    warnMappingMiss: (kind, assetId) => {
      reportAlert('room:asset_mapping_miss')
      console.warn('[ROOM-SIO] 素材 ID 未命中 appearance_asset 目录', { kind, assetId })
    },
    showToast: (text) => showToast(text),
    t: (key) => i18n.global.t(key),
    tracking: {
      succ: (action, room) => void trackSucc[action](room),
      fail: (action, code) => void trackFail[action](code),
    },
    storage: () => window.localStorage,
    page: () => window,
    listenLoginSuccess: listenAuthLoginSuccess,
    listenLogout: listenAuthLogout,
    now: () => Date.now(),
  }
}
