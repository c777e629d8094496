// The window's store of the signed-in user and the local click count, and
// the totals derived from them. Every window has its own instance; only the
// pet window counts clicks.

import { defineStore } from 'pinia'
import { i18n } from '../../shell/i18n'
import type { PlayerQueryResult, UserInfo } from '../../services/authSession'
import { clampClickCountSum, isFrozenClickCount, MAX_SAFE_CLICK_COUNT, parseClickCount, parseSafeClickCount } from './clickCounts'

export interface GlobalState {
  userInfo: UserInfo | null
  loginInfo: unknown
  requestCode: string
  countdownEndTime: string
  sdkPlayerQuery: PlayerQueryResult | null
  localClickCount: number
  serverClickSpend: number
}

/** Increments ever counted in this page; the first hydration tells new clicks from raises by it. */
let countedClicks = 0

export function countedClicksSoFar(): number {
  return countedClicks
}

function withCounts(user: UserInfo): UserInfo {
  return {
    ...user,
    total_click_count: parseClickCount(user.total_click_count),
    total_click_consume: parseClickCount(user.total_click_consume),
  }
}

export const useGlobalStore = defineStore('GlobalState', {
  state: (): GlobalState => ({
    userInfo: null,
    loginInfo: null,
    requestCode: '',
    countdownEndTime: '',
    sdkPlayerQuery: null,
    localClickCount: 0,
    serverClickSpend: 0,
  }),
  getters: {
    isLoggedIn: (state) => state.userInfo !== null,
    displayNickname(state): string | null {
      if (state.userInfo === null) return null
      const nickname = typeof state.userInfo.nickname === 'string' ? state.userInfo.nickname.trim() : ''
      return nickname !== '' ? nickname : i18n.global.t('nickname_default')
    },
    serverClickTotal: (state) => (state.userInfo ? parseClickCount(state.userInfo.total_click_count) : 0),
    serverClickConsume: (state) => (state.userInfo ? parseClickCount(state.userInfo.total_click_consume) : 0),
    totalClickCount(state): number {
      const total = this.serverClickTotal
      if (isFrozenClickCount(total)) return total
      return clampClickCountSum(total - this.serverClickConsume - state.serverClickSpend + state.localClickCount)
    },
    cumulativeClickCount(state): number {
      if (state.userInfo === null) return parseSafeClickCount(state.localClickCount)
      const total = this.serverClickTotal
      return isFrozenClickCount(total) ? total : clampClickCountSum(total + state.localClickCount)
    },
  },
  actions: {
    updateUserInfo(user: UserInfo) {
      this.userInfo = withCounts(user)
      this.serverClickSpend = 0
    },
    applyAppearanceFromApi(user: UserInfo) {
      if (this.userInfo === null) {
        this.updateUserInfo(user)
        return
      }
      const next: UserInfo = {
        ...this.userInfo,
        character: user.character ?? null,
        accessory: user.accessory ?? null,
        emote: user.emote ?? null,
      }
      if (typeof user.role_id === 'string') next.role_id = user.role_id
      this.userInfo = next
    },
    setSdkPlayerQuery(query: PlayerQueryResult | null) {
      this.sdkPlayerQuery = query
    },
    setLocalClickCount(value: unknown) {
      this.localClickCount = parseSafeClickCount(value)
    },
    incrementLocalClickCount() {
      if (this.localClickCount >= MAX_SAFE_CLICK_COUNT) return
      this.localClickCount += 1
      countedClicks += 1
    },
    resetServerClickSpend() {
      this.serverClickSpend = 0
    },
    clearUserAndLoginInfo() {
      this.$patch((state) => {
        state.userInfo = null
        state.loginInfo = null
      })
    },
    /**
     * After an acknowledged click report: the reported total becomes the
     * server total and the local clicks the report included leave the local
     * count; clicks counted since the report was built stay.
     */
    applyClickReportSuccess(total: unknown, includedLocal: unknown) {
      const reported = parseClickCount(total)
      if (this.userInfo !== null) this.userInfo = { ...this.userInfo, total_click_count: reported }
      this.localClickCount = Math.max(0, this.localClickCount - parseSafeClickCount(includedLocal))
      this.serverClickSpend = 0
    },
    /**
     * After a chest opening the server consumed `consume` clicks of a request
     * that carried `includedLocal` local clicks (all of them when not given);
     * those are now in the server total, later ones stay local.
     */
    applyChestClickConsume(consume: unknown, includedLocal?: unknown) {
      const spent = parseSafeClickCount(consume)
      if (this.userInfo === null || spent <= 0) return
      const included = includedLocal === undefined ? this.localClickCount : Math.min(this.localClickCount, parseSafeClickCount(includedLocal))
      const user = { ...this.userInfo }
      if (!isFrozenClickCount(this.serverClickTotal)) user.total_click_count = clampClickCountSum(this.serverClickTotal + included)
      user.total_click_consume = clampClickCountSum(this.serverClickConsume + spent)
      this.userInfo = user
      this.localClickCount = Math.max(0, this.localClickCount - included)
      this.serverClickSpend = 0
    },
  },
})

export type GlobalStore = ReturnType<typeof useGlobalStore>
