import { describe, expect, it } from 'vitest'
import { routeForWindowLabel } from './windowRoutes'

describe('routeForWindowLabel', () => {
  it.each([
    ['main', '/'],
    ['panel', '/panel'],
    ['oss-notice', '/oss-notice'],
    ['maintenance', '/update'],
    ['installer-shell', '/installer'],
    ['uninstaller-shell', '/uninstaller'],
  ])('maps %s to %s', (label, route) => {
    expect(routeForWindowLabel(label)).toBe(route)
  })

  it.each(['', 'Main', 'toString', '__proto__', 'installer'])('refuses the unknown label %j', (label) => {
    expect(routeForWindowLabel(label)).toBeNull()
  })
})
