// The click total reported on the channel every 30 s while connected and
// logged in, and once more on request (the logout's flush). A report whose
// generation moved on (the reports stopped meanwhile) changes nothing.

import { loggedIn, raceTimeout, TIMED_OUT, type RoomChannel } from './channel'
import { emitWithAck } from './emits'

export const CLICK_REPORT_INTERVAL_MS = 30_000
export const CLICK_REPORT_ACK_TIMEOUT_MS = 30_000
export const CLICK_REPORT_SUCCESS_EVENT = 'plim-click-report-success'

/** The registered click reporter of the mounted channel (at most one). */
let clickReportSlot: (() => Promise<void>) | null = null

/** Runs the mounted channel's click report once, without scheduling a next one. */
export function flushRoomClickReport(): Promise<void> {
  return clickReportSlot ? clickReportSlot() : Promise.resolve()
}

/** Makes this channel's report the one a flush runs; returns the release (which leaves a newer channel's in place). */
export function takeClickReportSlot(channel: RoomChannel): () => void {
  const flushReporter = () => reportClicks(channel, false, channel.clickGeneration)
  clickReportSlot = flushReporter
  return () => {
    if (clickReportSlot === flushReporter) clickReportSlot = null
  }
}

export function stopClickReports(channel: RoomChannel): void {
  channel.clickGeneration += 1
  if (channel.clickTimer !== null) clearTimeout(channel.clickTimer)
  channel.clickTimer = null
}

export function startClickReports(channel: RoomChannel): void {
  stopClickReports(channel)
  if (loggedIn(channel)) void reportClicks(channel, true, channel.clickGeneration)
}

export async function reportClicks(channel: RoomChannel, reschedule: boolean, generation: number): Promise<void> {
  const deps = channel.deps
  const ready = () => generation === channel.clickGeneration && channel.connected.value && loggedIn(channel)
  if (!ready()) return
  try {
    const gross = await deps.resolveClickReportGrossTotal()
    if (!ready()) return
    const ack = await raceTimeout(emitWithAck(channel, 'cr', { num: gross.total }), CLICK_REPORT_ACK_TIMEOUT_MS)
    if (reschedule && loggedIn(channel) && generation === channel.clickGeneration) {
      channel.clickTimer = setTimeout(() => void reportClicks(channel, true, generation), CLICK_REPORT_INTERVAL_MS)
    }
    if (ack === TIMED_OUT || generation !== channel.clickGeneration || !deps.isApiSuccess(deps.parseSocketAckCode(ack))) return
    await deps.persistCumulativeClickCount(gross.total, deps.user()?.cuid ?? '')
    deps.applyClickReportSuccess(gross.total, gross.includedLocal)
    deps.page().dispatchEvent(new CustomEvent(CLICK_REPORT_SUCCESS_EVENT))
  } catch {
    // A failed report changes nothing; the next one sends a new total.
  }
}
