import { describe, expect, inject, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { useBrowserPerFile } from './browser'
import { createFakeIpcHost, type FakeIpcHost } from './fakeIpc'
import { answerPetAndPanel } from './petPanelBus'
import { answerRootStartup, DEFAULT_SHORTCUTS } from './rootStartup'
import { standinControl, standinLogInBob } from './standin'

// What a keyboard or screen-reader user meets first: every page walked with
// Tab from its start, and for every control the walk reaches, its accessible
// name (as the browser's accessibility tree gives it) and a visible mark of
// the focus (the control's place looks different focused and not).
const { newContext } = useBrowserPerFile()

export interface Reached {
  /** Tag, classes and data attributes: where the control is. */
  where: string
  role: string
  name: string
  marked: boolean
}

const MAX_CONTROLS = 120

/** Walks the page with Tab from its start until the focus leaves the last control. */
async function walk(page: Page): Promise<Reached[]> {
  const cdp = await page.context().newCDPSession(page)
  const reached: Reached[] = []
  // Start where a keyboard user starts: before the first control of the page.
  await page.evaluate(() => {
    document.querySelectorAll('[data-walked]').forEach((e) => e.removeAttribute('data-walked'))
    const start = document.createElement('span')
    start.tabIndex = -1
    start.id = 'walk-start'
    document.body.prepend(start)
    start.focus()
  })
  for (let step = 0; step < MAX_CONTROLS; step += 1) {
    await page.keyboard.press('Tab')
    await page.evaluate(() => document.getElementById('walk-start')?.remove())
    const place = await page.evaluate(() => {
      const element = document.activeElement as HTMLElement | null
      if (!element || element === document.body || element === document.documentElement) return null
      if (element.dataset.walked) return null
      element.dataset.walked = '1'
      // The drawn control: a hidden native input is drawn by the box around it.
      let box: Element = element
      while (box.parentElement && (box.getBoundingClientRect().width < 12 || box.getBoundingClientRect().height < 12)) box = box.parentElement
      const r = box.getBoundingClientRect()
      const data = [...element.attributes].filter((a) => a.name.startsWith('data-') && a.name !== 'data-walked').map((a) => `[${a.name}="${a.value}"]`)
      return {
        where: `${element.tagName.toLowerCase()}.${[...element.classList].join('.')}${data.join('')}`,
        clip: { x: Math.max(0, r.left - 6), y: Math.max(0, r.top - 6), width: r.width + 12, height: r.height + 12 },
      }
    })
    if (place === null) break
    const focused = await cdp.send('Runtime.evaluate', { expression: 'document.activeElement' })
    const tree = await cdp.send('Accessibility.getPartialAXTree', { objectId: focused.result.objectId, fetchRelatives: false })
    const node = tree.nodes.find((n) => !n.ignored) ?? tree.nodes[0]
    const viewport = page.viewportSize()!
    const clip = {
      ...place.clip,
      width: Math.max(1, Math.min(place.clip.width, viewport.width - place.clip.x)),
      height: Math.max(1, Math.min(place.clip.height, viewport.height - place.clip.y)),
    }
    const shot = () => page.screenshot({ clip, animations: 'disabled', caret: 'hide' })
    const withFocus = await shot()
    await page.evaluate(() => (document.activeElement as HTMLElement).blur())
    const without = await shot()
    reached.push({
      where: place.where,
      role: String(node?.role?.value ?? ''),
      name: String(node?.name?.value ?? '').trim(),
      marked: !withFocus.equals(without),
    })
  }
  await cdp.detach()
  return reached
}

/** What is wrong with the controls of one walk: no name, a name shared with another control, a bare number, no focus mark. */
function faults(reached: Reached[]): string[] {
  const out: string[] = []
  const seen = new Map<string, number>()
  for (const control of reached) seen.set(control.name, (seen.get(control.name) ?? 0) + 1)
  for (const control of reached) {
    if (control.name === '') out.push(`${control.where}: no name`)
    else if (/^\d+$/.test(control.name)) out.push(`${control.where}: only a number "${control.name}"`)
    else if ((seen.get(control.name) ?? 0) > 1) out.push(`${control.where}: name "${control.name}" shared`)
    if (!control.marked) out.push(`${control.where}: no visible focus mark`)
  }
  return out
}

async function expectWalkable(page: Page, minimum: number, what: string): Promise<Reached[]> {
  const reached = await walk(page)
  if (process.env.WALK_DEBUG) console.log(`${what}:\n` + reached.map((r) => `  ${r.role} "${r.name}" ${r.marked ? '' : '(no mark) '}${r.where}`).join('\n'))
  expect.soft(faults(reached), what).toEqual([])
  expect.soft(reached.length, what).toBeGreaterThanOrEqual(minimum)
  return reached
}

async function openShellPage(label: string, route: string, answer: (host: FakeIpcHost) => void, viewport = { width: 720, height: 456 }) {
  const context = await newContext({ viewport })
  const host = await createFakeIpcHost(context, inject('baseUrl'))
  answerRootStartup(host.bus, [label])
  for (const command of ['minimize', 'close', 'set_size', 'start_dragging']) host.bus.handle(`plugin:window|${command}`, () => null)
  host.bus.handle('get_track_os_info', () => ({ os: 'Linux', osVersion: '6.1.0' }))
  host.bus.handle('plugin:app|version', () => '1.0.4')
  answer(host)
  await context.addInitScript(() => localStorage.setItem('nolumoxle-locale', 'en'))
  const page = await host.openWindow(label, route)
  await page.locator(`[data-page="${route.replace(/^#\//, '').split('?')[0]}"]`).waitFor()
  return { context, host, page }
}

async function openPanel(context: BrowserContext, host: FakeIpcHost): Promise<Page> {
  const panel = await host.openWindow('panel', '#/panel')
  await panel.locator('[data-page="panel"]').waitFor()
  return panel
}

describe('every page from the keyboard', { timeout: 120_000 }, () => {
  it('the installer, with its options open', async () => {
    const { page } = await openShellPage('installer-shell', '#/installer', (host) => {
      host.bus.handle('get_preferred_system_ui_languages', () => [])
      host.bus.handle('get_installer_launch_mode', () => ({ otaUpdate: false }))
      host.bus.handle('plugin:path|resolve_directory', () => '/home/u/.local/share')
    })
    await page.click('[data-action="custom"]')
    await expectWalkable(page, 6, 'installer')
  })

  it('the uninstaller', async () => {
    const { page } = await openShellPage('uninstaller-shell', '#/uninstaller', (host) => {
      host.bus.handle('get_installed_app_locale', () => null)
    })
    await expectWalkable(page, 4, 'uninstaller')
  })

  it('the update page', async () => {
    const detail = { currentVersion: '1.0.4', newVersion: '1.0.5', notes: 'Better pets', installerUrl: 'https://dl.example/a.exe', requiresManualDownload: false }
    const { page } = await openShellPage('update', '#/update', (host) => {
      host.bus.handle('get_maintenance_notice_payload', () => null)
      host.bus.handle('has_maintenance_notice', () => false)
      host.bus.handle('is_force_update_locked', () => true)
      host.bus.handle('get_app_update_detail', () => detail)
    })
    await page.locator('.app-update__title').waitFor()
    await expectWalkable(page, 2, 'update')
  })

  it('the about and open-source notice pages', async () => {
    const about = await openShellPage('about', '#/about', () => {}, { width: 900, height: 640 })
    await expectWalkable(about.page, 3, 'about')
    const notice = await openShellPage('oss-notice', '#/oss-notice', () => {}, { width: 900, height: 640 })
    await expectWalkable(notice.page, 1, 'notice')
  })

  it("the login page's character choice", async () => {
    const { host, page } = await openShellPage('login', '#/login', (h) => h.bus.handle('close_login_window', () => null), { width: 900, height: 640 })
    const pending = {
      servers: [{ serverId: 'server-a', name: 'server-a', roles: [{ id: '1001', name: 'Knight', server_id: 'server-a', role_id: '1001' }, { id: '1003', name: 'Rogue', server_id: 'server-a', role_id: '1003' }] }],
      loginInfo: { cuid: 'cuid-ann', puid: 'puid-ann', channelId: 0, userId: 'cuid-ann', userName: 'Ann', accessToken: '' },
    }
    await page.evaluate(`import('/services/authSession/index.ts').then((m) => m.stashPendingOverseasRoleSelect(${JSON.stringify(pending)}))`)
    await host.emitFromNative('login-modal-open', { intent: 'show' }, 'login')
    await page.locator('.role-select .login-card--shown').waitFor()
    await expectWalkable(page, 2, 'login')
  })

  it('the panel, tab by tab, logged in with a bag', async () => {
    const token = await standinLogInBob(inject('standinOrigin'))
    await standinControl(inject('standinOrigin'), 'bag', { cuid: 'cuid-bob', items: [{ asset_id: 2002, quantity: 3 }, { asset_id: 3001, quantity: 2 }] })
    const context = await newContext({ viewport: { width: 1100, height: 760 } })
    await context.addCookies([
      { name: 'fendral_infoToken', value: token, url: inject('baseUrl') },
      { name: 'fendral_lastLoginTime', value: String(Math.floor(Date.now() / 1000) + 3600), url: inject('baseUrl') },
    ])
    const host = await createFakeIpcHost(context, inject('baseUrl'))
    await answerPetAndPanel(context, host.bus, ['main', 'panel'])
    host.bus.handle('get_app_shortcuts', () => DEFAULT_SHORTCUTS)
    for (const command of ['close_panel_window', 'raise_panel_window_above_pets', 'set_panel_window_collapsed', 'set_shortcut_capture', 'apply_main_window_position'])
      host.bus.handle(command, () => null)
    host.bus.handle('is_elevated_autostart_enabled', () => false)
    const main = await host.openWindow('main', '#/')
    await main.locator('.pet-info__count').waitFor()
    const panel = await openPanel(context, host)
    for (const tab of ['bag', 'atlas', 'exchange', 'room', 'setting']) {
      await host.emitFromNative('dock-open-panel', tab, 'main')
      await panel.locator(`.panel-frame[data-active-tab="${tab}"]`).waitFor()
      if (tab === 'bag' || tab === 'atlas') await panel.locator('.atlas-item').first().waitFor()
      if (tab === 'setting') await panel.locator('[data-row="nickname"]').waitFor()
      await expectWalkable(panel, 8, `panel ${tab}`)
    }
  })
})
