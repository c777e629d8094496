// The page store of one window alone, until the shell installs the shared one.

import { reactive } from 'vue'
import type { LoginStore, PlayerQueryResult, UserInfo } from './types'

function toCount(value: unknown): number {
  const number = typeof value === 'number' ? value : Number(value)
  return Number.isFinite(number) ? number : 0
}

/** A store of this window alone, used until the page store is installed. */
export function createLocalLoginStore(): LoginStore & { loginInfo: unknown; serverClickSpend: number } {
  const state = reactive({
    userInfo: null as UserInfo | null,
    loginInfo: null as unknown,
    sdkPlayerQuery: null as PlayerQueryResult | null,
    serverClickSpend: 0,
  })
  return {
    get userInfo() {
      return state.userInfo
    },
    get loginInfo() {
      return state.loginInfo
    },
    get sdkPlayerQuery() {
      return state.sdkPlayerQuery
    },
    get serverClickSpend() {
      return state.serverClickSpend
    },
    updateUserInfo(record) {
      state.userInfo = {
        ...record,
        total_click_count: toCount(record.total_click_count),
        total_click_consume: toCount(record.total_click_consume),
      }
      state.serverClickSpend = 0
    },
    setSdkPlayerQuery(value) {
      state.sdkPlayerQuery = value
    },
    resetServerClickSpend() {
      state.serverClickSpend = 0
    },
    clearUserAndLoginInfo() {
      Object.assign(state, { userInfo: null, loginInfo: null })
    },
  }
}
