// @vitest-environment node
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { afterAll, describe, expect, it } from 'vitest'
import { findImportCircles } from '../../../tools/import_circles.mjs'

// Import circles among the web modules: which imports count (those left at
// run time) and that the web tree has none.

const fixture = mkdtempSync(join(tmpdir(), 'import-circles-'))
const files: Record<string, string> = {
  // A re-export and a side-effect import close a circle.
  'reexport/a.ts': "import { c } from './b'\nexport const a = () => c\n",
  'reexport/b.ts': "export { c } from './c'\n",
  'reexport/c.ts': "import './a'\nexport const c = 1\n",
  // Imports of types only, however written, are gone at run time.
  'types/d.ts': "import type { E } from './e'\nimport { type F } from './f'\nimport { G } from './g'\nexport const d = (e: E, f: F, g: G): unknown => [e, f, g]\n",
  'types/e.ts': "import { d } from './d'\nexport interface E { d: typeof d }\n",
  'types/f.ts': "import { d } from './d'\nexport type F = number\nexport const useD = d\n",
  'types/g.ts': "import { d } from './d'\nexport interface G { n: number }\nexport const g = d\n",
  // A dynamic import runs after both modules are there.
  'dynamic/h.ts': "export const h = () => import('./i')\n",
  'dynamic/i.ts': "import { h } from './h'\nexport const i = h\n",
  // A component imported only for its template still imports it.
  'component/Pet.vue': '<script setup lang="ts">\nimport Badge from \'./Badge.vue\'\n</script>\n<template><Badge /></template>\n',
  'component/Badge.vue': "<script setup lang=\"ts\">\nimport { petName } from './names'\n</script>\n<template><b>{{ petName }}</b></template>\n",
  'component/names.ts': "import Pet from './Pet.vue'\nexport const petName = 'pet'\nexport const pets = [Pet]\n",
}
for (const [path, text] of Object.entries(files)) {
  const full = join(fixture, path)
  mkdirSync(dirname(full), { recursive: true })
  writeFileSync(full, text)
}

afterAll(() => rmSync(fixture, { recursive: true, force: true }))

describe('import circles', () => {
  it('counts re-exports, side-effect imports and template-only imports, not type-only or dynamic imports', () => {
    expect(findImportCircles(fixture)).toEqual([
      ['component/Badge.vue', 'component/names.ts', 'component/Pet.vue', 'component/Badge.vue'],
      ['reexport/a.ts', 'reexport/b.ts', 'reexport/c.ts', 'reexport/a.ts'],
    ])
  })

  it('finds none among the web modules', () => {
    expect(findImportCircles()).toEqual([])
  }, 60_000)
})
