import { describe, expect, it } from 'vitest'
import { fakePanel } from './panel.fake'
import { loadPanelTabData } from './tabData'

const loads = (t: ReturnType<typeof fakePanel>) => {
  const a = t.deps.appearance as unknown as Record<string, { mock: { calls: unknown[] } }>
  return ['loadBagList', 'loadAtlasList', 'loadPresetList'].filter((name) => a[name]!.mock.calls.length > 0)
}

describe('loading a tab’s lists', () => {
  it.each<[string, { loggedIn?: boolean; atlas?: string }, string[]]>([
    ['bag', {}, ['loadBagList', 'loadPresetList']],
    ['atlas', {}, ['loadBagList', 'loadAtlasList']],
    ['exchange', {}, ['loadBagList']],
    ['exchange', { loggedIn: true }, ['loadBagList', 'loadAtlasList']],
    ['exchange', { loggedIn: true, atlas: 'ready' }, ['loadBagList']],
    ['room', { loggedIn: true }, []],
  ])('%s (%j) loads %j', (tab, { loggedIn = false, atlas = 'idle' }, expected) => {
    const t = fakePanel()
    t.login(loggedIn)
    t.deps.appearance.atlasListStatus = () => atlas
    t.panel.panelOpen = true
    loadPanelTabData(t.panel, tab)
    expect(loads(t)).toEqual(expected)
  })

  it('loads the active tab by default, and nothing while the panel is closed', () => {
    const t = fakePanel()
    t.panel.activeTab = 'atlas'
    loadPanelTabData(t.panel)
    expect(loads(t)).toEqual([])
    t.panel.panelOpen = true
    loadPanelTabData(t.panel)
    expect(loads(t)).toEqual(['loadBagList', 'loadAtlasList'])
  })
})
