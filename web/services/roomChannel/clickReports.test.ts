import { describe, expect, it, vi } from 'vitest'
import { CLICK_REPORT_INTERVAL_MS, flushRoomClickReport, startClickReports, stopClickReports, takeClickReportSlot } from './clickReports'
import { fakeRoomWorld, fakeTimersPerTest } from './roomWorld.fake'

fakeTimersPerTest()

const reports = (socket: { sent: Array<{ event: string }> }) => socket.sent.filter((entry) => entry.event === 'cr').length

describe('click reports', () => {
  it('sends nothing when the reports stop while the total is read', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    const socket = await world.openSocket(channel)
    let total!: (value: { total: number; includedLocal: number }) => void
    world.calls.grossTotal.mockImplementationOnce(() => new Promise((resolve) => (total = resolve)))
    startClickReports(channel)
    stopClickReports(channel)
    total({ total: 120, includedLocal: 20 })
    await vi.advanceTimersByTimeAsync(CLICK_REPORT_INTERVAL_MS * 2)
    expect(reports(socket)).toBe(0)
  })

  it('counts nothing of an answer that comes after the reports stopped, and schedules no next report', async () => {
    const world = fakeRoomWorld()
    const channel = world.channel()
    const socket = await world.openSocket(channel)
    startClickReports(channel)
    await vi.advanceTimersByTimeAsync(0)
    stopClickReports(channel)
    socket.last('cr')!.ack!({ c: 0 })
    await vi.advanceTimersByTimeAsync(CLICK_REPORT_INTERVAL_MS * 2)
    expect(world.calls.persist).not.toHaveBeenCalled()
    expect(world.calls.applyClicks).not.toHaveBeenCalled()
    expect(reports(socket)).toBe(1)
  })

  it('flushes the newest channel, and an older channel going away leaves that one in place', async () => {
    const world = fakeRoomWorld()
    const older = world.channel()
    const releaseOlder = takeClickReportSlot(older)
    const newer = world.channel()
    const releaseNewer = takeClickReportSlot(newer)
    const olderSocket = await world.openSocket(older)
    const newerSocket = await world.openSocket(newer)
    releaseOlder()
    const flushing = flushRoomClickReport()
    await vi.advanceTimersByTimeAsync(0)
    expect(reports(olderSocket)).toBe(0)
    newerSocket.last('cr')!.ack!({ c: 0 })
    await flushing
    expect(world.calls.applyClicks).toHaveBeenCalledWith(120, 20)
    // A flush reports once: no next report is scheduled by it.
    await vi.advanceTimersByTimeAsync(CLICK_REPORT_INTERVAL_MS * 2)
    expect(reports(newerSocket)).toBe(1)
    releaseNewer()
    await flushRoomClickReport()
    expect(reports(newerSocket)).toBe(1)
  })
})
