import { describe, expect, it } from 'vitest'
import { SERVER_A, SERVER_B } from './loginWorld.fake'
import { buildForeignRoleSelectData, pickLoginPlayerFields } from './players'

describe('role choice data', () => {
  it('groups two characters of one server and one of another, in first-seen order', () => {
    expect(
      buildForeignRoleSelectData([
        { playerId: 5, playerName: 'B', serverId: ` ${SERVER_B} ` },
        { playerId: 6, playerName: 'A1', serverId: SERVER_A },
        { playerId: 7, playerName: 'B2', serverId: SERVER_B },
        { playerId: 8, playerName: 'none', serverId: '' },
        null,
      ]),
    ).toEqual([
      {
        serverId: SERVER_B,
        name: SERVER_B,
        roles: [
          { id: '5', name: 'B', server_id: SERVER_B, role_id: '5' },
          { id: '7', name: 'B2', server_id: SERVER_B, role_id: '7' },
        ],
      },
      { serverId: SERVER_A, name: SERVER_A, roles: [{ id: '6', name: 'A1', server_id: SERVER_A, role_id: '6' }] },
    ])
  })

  it('a single character still makes a choice', () => {
    expect(buildForeignRoleSelectData([{ playerId: 1, playerName: 'K', serverId: 'x' }])).toHaveLength(1)
  })

  it.each([
    [[], { playerId: 0, serverId: '0' }],
    [undefined, { playerId: 0, serverId: '0' }],
    [[{ playerId: '42', serverId: '' }], { playerId: 42, serverId: '0' }],
    [[{ playerId: 'x', serverId: ' s ' }], { playerId: 0, serverId: ' s ' }],
  ])('login fields of %j', (items, fields) => {
    expect(pickLoginPlayerFields(items)).toEqual(fields)
  })
})
