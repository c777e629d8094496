import { describe, expect, it } from 'vitest'
import { standinControl } from './standin'
import { useOwnStandin } from './ownStandin'

// The stand-in's accounts and logins: the external login page, the player
// query, the service login, the user record, renewal, logout and maintenance.
const standin = useOwnStandin()

interface Account {
  cuid: string
  puid: string
  userName: string
  accessToken: string
  players: Array<{ playerId: number; playerName: string; serverId: string }>
}

const call = (path: string, init: { method?: string; body?: unknown; token?: string } = {}) =>
  fetch(`${standin.origin}${path}`, {
    method: init.method ?? (init.body === undefined ? 'GET' : 'POST'),
    headers: {
      'Content-Type': 'application/json',
      ...(init.token === undefined ? {} : { Authorization: `Bearer ${init.token}` }),
    },
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  })

async function accounts(): Promise<Record<string, Account>> {
  const list = (await standinControl(standin.origin, 'auth-accounts')) as Account[]
  return Object.fromEntries(list.map((a) => [a.cuid, a]))
}

async function logIn(account: Account, playerId: number, serverId: string): Promise<string> {
  const reply = await (
    await call('/api/auth/login', {
      body: { cuid: account.cuid, accessToken: account.accessToken, playerId, serverId, source: 'sdk', is_domestic: 0 },
    })
  ).json()
  expect(reply.code).toBe(0)
  return reply.data.token
}

describe('external login page', () => {
  it('lists the accounts and answers a chosen one with the callback link', async () => {
    const page = await call('/login/?state=abc&scheme=nolu-buddy&lang=ja')
    expect(page.headers.get('content-type')).toMatch(/text\/html/)
    const html = await page.text()
    expect(html).toContain('href="?state=abc&amp;scheme=nolu-buddy&amp;lang=ja&amp;account=cuid-ann"')

    const chosen = await fetch(`${standin.origin}/login/?state=abc&scheme=nolu-buddy&lang=ja&account=cuid-ann`, { redirect: 'manual' })
    expect(chosen.status).toBe(302)
    const link = new URL(chosen.headers.get('location')!)
    const { 'cuid-ann': ann } = await accounts()
    expect(link.protocol).toBe('nolu-buddy:')
    expect(`${link.host}${link.pathname}`.replace(/^\/\//, '')).toBe('auth/callback')
    expect(Object.fromEntries(link.searchParams)).toEqual({
      state: 'abc',
      access_token: ann!.accessToken,
      cuid: 'cuid-ann',
      puid: 'puid-ann',
      userName: 'Ann',
    })
  })

  it.each([
    ['another scheme', '/login/?state=abc&scheme=javascript', 400],
    ['no state', '/login/?scheme=nolu-buddy', 400],
    ['an unknown account', '/login/?state=a&scheme=nolu-buddy&account=nobody', 404],
  ])('refuses %s', async (_name, path, status) => {
    const response = await fetch(`${standin.origin}${path}`, { redirect: 'manual' })
    expect(response.status).toBe(status)
    expect(response.headers.get('location')).toBeNull()
  })

  it('escapes what it echoes', async () => {
    const html = await (await call('/login/?state=%22%3E%3Cscript%3E&scheme=nolu-buddy')).text()
    expect(html).not.toContain('"><script>')
  })
})

describe('proof of the account', () => {
  it("answers the player query for the account's own token and refuses another account's", async () => {
    const { 'cuid-ann': ann, 'cuid-bob': bob } = await accounts()
    const own = await (await call('/api/auth/player/query', { body: { cuid: 'cuid-ann', accessToken: ann!.accessToken, is_domestic: 0 } })).json()
    expect(own).toMatchObject({ code: 0, data: { cuid: 'cuid-ann', channelId: 12, items: ann!.players } })
    const forged = await (await call('/api/auth/player/query', { body: { cuid: 'cuid-ann', accessToken: bob!.accessToken } })).json()
    expect(forged).toMatchObject({ code: 10024, data: null })
  })

  it('refuses the player query and the login without the access token, even with a live session of the account', async () => {
    const { 'cuid-ann': ann } = await accounts()
    const token = await logIn(ann!, 1002, ann!.players[1]!.serverId)
    for (const accessToken of ['', undefined, 'forged']) {
      const query = await (await call('/api/auth/player/query', { body: { cuid: 'cuid-ann', accessToken, is_domestic: 0 }, token })).json()
      expect(query).toMatchObject({ code: 10024, data: null })
      const login = await (
        await call('/api/auth/login', { body: { cuid: 'cuid-ann', accessToken, playerId: 1001, serverId: ann!.players[0]!.serverId }, token })
      ).json()
      expect(login).toMatchObject({ code: 10024, data: null })
    }
  })

  it('logs in only with a character of the account on its server', async () => {
    const { 'cuid-ann': ann, 'cuid-bob': bob } = await accounts()
    const wrongServer = await (
      await call('/api/auth/login', { body: { cuid: 'cuid-ann', accessToken: ann!.accessToken, playerId: 1002, serverId: ann!.players[0]!.serverId } })
    ).json()
    expect(wrongServer.code).toBe(10024)
    const noCharacter = await (await call('/api/auth/login', { body: { cuid: 'cuid-bob', accessToken: bob!.accessToken, playerId: 0, serverId: '0' } })).json()
    expect(noCharacter.code).toBe(0)
    expect(String(noCharacter.data.expire_time)).toMatch(/^\d{10}$/)
  })
})

describe('sessions', () => {
  it('reads the user of a session; no token is 401 without envelope, an unknown one 10002, an expired one 10003', async () => {
    const { 'cuid-ann': ann } = await accounts()
    const token = await logIn(ann!, 1001, ann!.players[0]!.serverId)
    const me = await call('/api/frontend/user/me', { token })
    const body = await me.json()
    expect(body).toMatchObject({ code: 0, data: { cuid: 'cuid-ann', player_id: '1001', nickname: 'Ann' } })
    expect(me.headers.get('x-request-id')).toBe(body.request_id)

    const anonymous = await call('/api/frontend/user/me')
    expect(anonymous.status).toBe(401)
    expect(await anonymous.json()).not.toHaveProperty('code')
    expect((await (await call('/api/frontend/user/me', { token: 'forged' })).json()).code).toBe(10002)

    await standinControl(standin.origin, 'auth-session', { token, expiresAt: Date.now() - 1 })
    expect((await (await call('/api/frontend/user/me', { token })).json()).code).toBe(10003)
  })

  it('renews a session by its lifetime and ends it at logout', async () => {
    const { 'cuid-ann': ann } = await accounts()
    const token = await logIn(ann!, 1001, ann!.players[0]!.serverId)
    const [before] = (await standinControl(standin.origin, 'auth-sessions')) as Array<{ expiresAt: number }>
    expect(await (await call('/api/frontend/user/renew-token', { token })).json()).toMatchObject({ code: 0, data: true })
    const [after] = (await standinControl(standin.origin, 'auth-sessions')) as Array<{ expiresAt: number }>
    expect(after!.expiresAt - before!.expiresAt).toBe(7 * 86_400_000)

    expect((await (await call('/api/frontend/user/logout', { body: { click_num: 5 }, token })).json()).code).toBe(0)
    expect((await (await call('/api/frontend/user/me', { token })).json()).code).toBe(10002)
  })

  it('answers 601 with the maintenance body while maintenance is on', async () => {
    await standinControl(standin.origin, 'maintenance', { body: { 'title-group': 'web', 'title-key': 'maint_title' } })
    const reply = await call('/api/frontend/user/me', { token: 'x' })
    expect(reply.status).toBe(601)
    expect(await reply.json()).toEqual({ 'title-group': 'web', 'title-key': 'maint_title' })
    await standinControl(standin.origin, 'maintenance', { off: true })
    expect((await call('/api/frontend/user/me')).status).toBe(401)
  })
})
