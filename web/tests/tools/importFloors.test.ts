// @vitest-environment node
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'
import { findFloorBreaks } from '../../../tools/import_floors.mjs'

// The web modules' floors: which imports run against them, and that the web
// tree has none.

const fixture = mkdtempSync(join(tmpdir(), 'import-floors-'))
const files: Record<string, string> = {
  'shell/bridge.ts': "import { log } from '../services/log'\nexport const bridge = () => log\n",
  'shell/types.ts': "import type { Pet } from '../models/pet'\nexport type Named = Pet\n",
  'shell/router.ts': "export const routes = [() => import('../pet/PetPage.vue')]\n",
  'services/log.ts': "import { bridge } from '../shell/bridge'\nimport { track } from '../analytics/track'\nexport const log = [bridge, track]\n",
  'analytics/track.ts': "import { log } from '../services/log'\nexport const track = () => log\n",
  'models/pet.ts': "import { log } from '../services/log'\nexport interface Pet { log: typeof log }\n",
  'pet/PetPage.vue': "<script setup lang=\"ts\">\nimport Badge from '../ui/Badge.vue'\nimport { tab } from '../pages/panel/tab'\n</script>\n<template><Badge :tab=\"tab\" /></template>\n",
  'pages/panel/tab.ts': "import { page } from './page'\nexport const tab = page\n",
  'pages/panel/page.ts': "export const page = 1\n",
  'ui/Badge.vue': '<template><b /></template>\n',
  'app/main.ts': "import '../pet/PetPage.vue'\nimport '../pages/panel/tab'\n",
  'stray/odd.ts': 'export const odd = 1\n',
  'shell/bus.fake.ts': 'export const fakeBus = 1\n',
  'shell/bus.fake.test.ts': "import { fakeBus } from './bus.fake'\nexport const used = fakeBus\n",
  'shell/busUser.ts': "import { fakeBus } from './bus.fake'\nexport const bus = fakeBus\n",
  'services/world.fake.ts': "import { fakeBus } from '../shell/bus.fake'\nexport const world = fakeBus\n",
  'models/world.ts': "import type { world } from '../services/world.fake'\nexport type World = typeof world\n",
  'ui/harnessUser.ts': "import '../tests/harness'\n",
  'tests/harness.ts': "import '../app/main'\n",
  'settings.ts': "import '../app/main'\n",
}
for (const [path, text] of Object.entries(files)) {
  const full = join(fixture, path)
  mkdirSync(dirname(full), { recursive: true })
  writeFileSync(full, text)
}

afterAll(() => rmSync(fixture, { recursive: true, force: true }))

describe('import floors', () => {
  // A fake (`*.fake.ts`), a test and the harness in tests/ are test code: tests and fakes may import them,
  // product code may not, whatever the floor.
  it('finds upward imports of values, types and dynamic imports, imports between rooms, product code importing test code and modules on no floor', () => {
    expect(findFloorBreaks(fixture)).toEqual([
      'models/world.ts -> services/world.fake.ts (product code importing test code)',
      'pet/PetPage.vue -> pages/panel/tab.ts (between rooms)',
      'shell/bridge.ts -> services/log.ts (up from ground to services)',
      'shell/busUser.ts -> shell/bus.fake.ts (product code importing test code)',
      'shell/router.ts -> pet/PetPage.vue (up from ground to rooms)',
      'shell/types.ts -> models/pet.ts (up from ground to models)',
      'stray/odd.ts (on no floor)',
      'ui/harnessUser.ts -> tests/harness.ts (product code importing test code)',
    ])
  })

  it('finds none among the web modules', () => {
    expect(findFloorBreaks()).toEqual([])
  }, 60_000)
})
