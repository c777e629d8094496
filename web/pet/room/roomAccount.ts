// The room channel's view of the signed-in user and the click total: the
// window's store and the stored cumulative count, handed to the channel.

import { persistCumulativeClickCount, resolveClickReportGrossTotal } from '../../models/counting/cumulativeClickStorage'
import { useGlobalStore } from '../../models/counting/globalStore'
import type { RoomAccount } from '../../services/roomSocketDeps'

export function roomAccountFromStore(): RoomAccount {
  const store = () => useGlobalStore()
  return {
    user: () => store().userInfo,
    patchRoomNo: (room) => {
      const current = store()
      if (current.userInfo !== null) current.userInfo = { ...current.userInfo, room_no: room }
    },
    applyClickReportSuccess: (total, included) => store().applyClickReportSuccess(total, included),
    resolveClickReportGrossTotal,
    persistCumulativeClickCount,
  }
}
