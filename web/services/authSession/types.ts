// The records of who is logged in, as the services and the page store pass them.

/** The user record of GET api/frontend/user/me (fields the services read; the rest passes through). */
export interface UserInfo {
  id?: number
  cuid?: string
  puid?: string
  nickname?: string
  server_id?: string
  player_id?: string
  room_no?: string
  total_click_count?: number | string
  total_click_consume?: number | string
  [field: string]: unknown
}

export interface PlayerItem {
  playerId: number
  playerName: string
  serverId: string
}

export interface PlayerQueryResult {
  cuid?: string
  channelId?: number
  items?: PlayerItem[]
  [field: string]: unknown
}

/** The external account in the form the login request needs. */
export interface ForeignLoginInfo {
  cuid: string
  puid: string
  channelId: number
  userId: string
  userName: string
  accessToken: string
}

export interface ForeignRoleOption {
  id: string
  name: string
  server_id: string
  role_id: string
}

export interface ForeignServerOption {
  serverId: string
  name: string
  roles: ForeignRoleOption[]
}

export interface PendingRoleSelect {
  servers: ForeignServerOption[]
  loginInfo: ForeignLoginInfo
}

/** What the login service needs of the window's page store. */
export interface LoginStore {
  readonly userInfo: UserInfo | null
  readonly sdkPlayerQuery: PlayerQueryResult | null
  updateUserInfo(record: UserInfo): void
  setSdkPlayerQuery(value: PlayerQueryResult | null): void
  resetServerClickSpend(): void
  /** Sets userInfo and loginInfo to null in one change. */
  clearUserAndLoginInfo(): void
}

export type SessionStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>

export interface AuthSessionDeps {
  store: LoginStore
  storage(): SessionStorage | null
  /** A bus event to every window; not waited for. */
  emitBus(event: string, payload?: unknown): Promise<void>
  /** An event of the current page only. */
  dispatchPageEvent(name: string, detail?: unknown): void
}

export interface BrowserAuthSession {
  accessToken?: string
  cuid: string
  puid?: string
  userId?: string
  userName?: string
}

export interface BrowserAuthSessionInfo {
  cuid: string
  puid: string
  userId: string
  userName: string
}
