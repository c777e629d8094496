// One report operation per tracking event: the event's name, its extras and
// their encodings, filters for failure codes and once-per-page guards.

import type { TrackCore } from './trackCore'
import { APP_EXIT_TRACK_WAIT_MS } from './trackCore'
import {
  filteredFailureCode,
  resolveTrackItemRarity,
  resolveTrackItemType,
  resolveTrackSettingStatus,
} from './trackEncodings'

export interface TrackItem {
  itemId: unknown
  itemRarity?: unknown
  itemType?: unknown
}

export type SynthesisMode = 'same_level' | 'level_up' | string
export type BagAtlasKind = 'backpack' | 'collection' | string

const BACKPACK_TABS = ['backpack_recent_click', 'backpack_character_click', 'backpack_accessory_click', 'backpack_sticker_click']
const COLLECTION_TABS = ['collection_all_click', 'collection_character_click', 'collection_accessory_click', 'collection_sticker_click']

function itemWithType(item: TrackItem) {
  return {
    item_id: item.itemId,
    item_rarity: resolveTrackItemRarity(item.itemRarity),
    item_type: resolveTrackItemType(item.itemType),
  }
}

function itemWithoutType(item: TrackItem) {
  return { item_id: item.itemId, item_rarity: resolveTrackItemRarity(item.itemRarity) }
}

export function createTrackReports(core: TrackCore) {
  const once = { appOpen: false, appOpenOutcome: false, installOpen: false, uninstallOpen: false }
  const track = core.track
  const failure = (name: string, code: unknown) => {
    const text = filteredFailureCode(code)
    if (text !== null) track(name, { error_code: text })
  }
  const afterInit = async (name: string, extras?: Record<string, unknown>) => {
    await core.initTrackCommonProps()
    track(name, extras)
  }
  const synthesisMode = (mode: SynthesisMode) => (mode === 'same_level' ? 'same_level' : 'level_up')

  return {
    // Pet page start and exit.
    async reportAppOpen(): Promise<void> {
      if (once.appOpen) return
      once.appOpen = true
      await afterInit('app_open')
    },
    reportAppOpenSucc(): void {
      if (once.appOpenOutcome) return
      once.appOpenOutcome = true
      track('app_open_succ')
    },
    reportAppOpenFail(code: string): void {
      if (once.appOpenOutcome) return
      once.appOpenOutcome = true
      track('app_open_fail', { error_code: code })
    },
    /** Sends app_exit; resolves when its request completed, after 1500 ms at most, for the quit path to wait on. */
    reportAppExit: (): Promise<void> => core.trackAndWait('app_exit', undefined, APP_EXIT_TRACK_WAIT_MS),
    reportLogOut: () => track('log_out'),

    // Installer and uninstaller pages: sent once the common properties are ready.
    async reportInstallOpen(): Promise<void> {
      if (once.installOpen) return
      once.installOpen = true
      await afterInit('install_open')
    },
    reportInstallClick: () => afterInit('install_click'),
    reportInstallBegin: () => afterInit('install_begin'),
    reportInstallComplete: () => afterInit('install_complete'),
    reportInstallFail: (code: string) => afterInit('install_fail', { error_code: code }),
    async reportUninstallOpen(): Promise<void> {
      if (once.uninstallOpen) return
      once.uninstallOpen = true
      await afterInit('uninstall_open')
    },
    reportUninstallClick: () => afterInit('uninstall_click'),
    reportUninstallBegin: () => afterInit('uninstall_begin'),
    reportUninstallComplete: () => afterInit('uninstall_complete'),
    reportUninstallFail: (code: string) => afterInit('uninstall_fail', { error_code: code }),

    // Login.
    reportFendralLoginClick: () => track('fendral_login_click'),
    reportUidLoginClick: () => track('uid_login_click'),
    reportUidLoginVerification: () => track('uid_login_verification_click'),
    reportLoginSuccByMethod: () => track(core.loginMethod() === 'uid' ? 'uid_login_succ' : 'fendral_login_succ'),
    reportNoCharacter: () => track('no_character'),
    reportFendralServerSelect: (server: unknown) => {
      const text = server === undefined || server === null ? '' : String(server)
      track('fendral_server_select', text === '' ? {} : { game_server: text })
    },

    // Chests, synthesis, redemption.
    reportRewardClaim: () => track('reward_claim'),
    reportRewardClaimSucc: (item: TrackItem) => track('reward_claim_succ', itemWithType(item)),
    reportRewardClaimFail: (code: unknown) => failure('reward_claim_fail', code),
    reportSynthesisMergeClick: (mode: SynthesisMode) => track(`${synthesisMode(mode)}_merge_click`),
    reportSynthesisMergeSucc: (mode: SynthesisMode, item: TrackItem) => track(`${synthesisMode(mode)}_merge_succ`, itemWithType(item)),
    reportSynthesisMergeFail: (mode: SynthesisMode, code: unknown) => failure(`${synthesisMode(mode)}_merge_fail`, code),
    reportRedeemCodeClick: () => track('redeem_code_click'),
    reportRedeemCodeSucc: (code: unknown) => track('redeem_code_succ', { redeem_code: String(code ?? '').trim() }),
    reportRedeemCodeFail: (code: unknown) => failure('redeem_code_fail', code),

    // Rooms.
    reportCreateRoomClick: () => track('create_room_click'),
    reportJoinRoomClick: () => track('join_room_click'),
    reportLeaveRoomClick: (room: unknown) => track('leave_room_click', { room_id: room ?? '' }),
    reportCreateRoomSucc: (room: unknown) => track('create_room_succ', { room_id: room }),
    reportJoinRoomSucc: (room: unknown) => track('join_room_succ', { room_id: room }),
    reportLeaveRoomSucc: (room: unknown) => track('leave_room_succ', { room_id: room }),
    reportCreateRoomFail: (code: unknown) => failure('create_room_fail', code),
    reportJoinRoomFail: (code: unknown) => failure('join_room_fail', code),
    reportLeaveRoomFail: (code: unknown) => failure('leave_room_fail', code),

    // Bag and atlas tabs: an index outside 0 to 3 sends nothing.
    reportBagAtlasMenuClick(kind: BagAtlasKind, tab: number): void {
      const names = kind === 'backpack' ? BACKPACK_TABS : COLLECTION_TABS
      const name = Number.isInteger(tab) ? names[tab] : undefined
      if (name) track(name)
    },

    // Updates.
    reportAppUpdateCheck: () => track('app_update_check'),
    reportAppUpdateCheckSucc: () => track('app_update_check_succ'),
    reportAppUpdateCheckFail: (code: unknown) => failure('app_update_check_fail', code),
    reportAppUpdate: () => track('app_update'),
    reportAppUpdateBegin: () => track('app_update_begin'),
    reportAppUpdateComplete: () => track('app_update_complete'),
    reportAppUpdateFail: (code: unknown) => failure('app_update_fail', code),
    reportAppUpdateManualDownload: () => track('app_update_manual_download'),

    // Settings and appearance.
    reportSettingToggle: (name: string, on: boolean) => track(name, { status: resolveTrackSettingStatus(on) }),
    reportChooseCharacter: (item: TrackItem) => track('choose_character', itemWithoutType(item)),
    reportChooseItem: (item: TrackItem) => track('choose_accessory', itemWithoutType(item)),
    reportChooseSticker: (item: TrackItem) => track('choose_sticker', itemWithoutType(item)),
    reportSendSticker: (item: TrackItem) => track('send_sticker', itemWithoutType(item)),
  }
}

export type TrackReports = ReturnType<typeof createTrackReports>
