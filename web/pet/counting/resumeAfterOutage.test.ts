import { describe, expect, it } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import type { NetworkStatus } from '../../services/networkMonitor'
import { resumeAfterOutage } from './resumeAfterOutage'

async function walk(statuses: NetworkStatus[], start: NetworkStatus = 'online') {
  const status = ref<NetworkStatus>(start)
  let resumed = 0
  const scope = effectScope()
  scope.run(() => resumeAfterOutage(() => status.value, () => resumed++))
  const after: number[] = []
  for (const next of statuses) {
    status.value = next
    await nextTick()
    after.push(resumed)
  }
  return { after, scope, status, resumed: () => resumed }
}

describe('resuming after an outage', () => {
  it.each<[string, NetworkStatus[], number[]]>([
    ['offline, reconnecting, online', ['offline', 'reconnecting', 'online'], [0, 0, 1]],
    ['degraded, online, reconnecting, online', ['degraded', 'online', 'reconnecting', 'online'], [0, 1, 1, 1]],
    ['reconnecting and online without an outage', ['reconnecting', 'online', 'unknown', 'online'], [0, 0, 0, 0]],
    ['two outages', ['offline', 'online', 'degraded', 'online'], [0, 1, 1, 2]],
  ])('%s', async (_name, statuses, after) => {
    expect((await walk(statuses)).after).toEqual(after)
  })

  it('hears nothing once the scope it was made in ended', async () => {
    const run = await walk(['offline'])
    run.scope.stop()
    run.status.value = 'online'
    await nextTick()
    expect(run.resumed()).toBe(0)
  })
})
