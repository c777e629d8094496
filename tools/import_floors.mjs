// Holds the web modules to their floors: a module imports only from its own
// floor or the floors below it, and the rooms (the pet page and the other
// pages) do not import each other. Every import counts here, types and
// dynamic imports too: a floor is about what a module needs to be read, not
// only what it loads. Files at the web root (build settings) and the test
// harness in tests/ stand outside the floors. Test code (tests, fakes named
// `*.fake.ts`, the harness in tests/) may be imported by test code only.
//   node tools/import_floors.mjs [folder]   (default: web/; exit code 1 on any import it reports)

import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { join, relative, resolve, sep } from 'node:path'
import { fileURLToPath } from 'node:url'
import { resolveSpecifier, sourceFiles, SOURCE } from './import_circles.mjs'

const webDir = fileURLToPath(new URL('../web/', import.meta.url))
const requireFromWeb = createRequire(join(webDir, 'package.json'))
const ts = requireFromWeb('typescript')
const sfc = requireFromWeb('@vue/compiler-sfc')

/** Lowest first. `apart`: the folders of that floor do not import each other. */
export const WEB_FLOORS = [
  { name: 'ground', folders: ['shell', 'assets'] },
  { name: 'services', folders: ['services', 'analytics'] },
  { name: 'models', folders: ['models'] },
  { name: 'look', folders: ['ui'] },
  { name: 'rooms', folders: ['pet', 'pages'], apart: true },
  { name: 'app', folders: ['app'] },
]
const OUTSIDE = new Set(['tests'])
const TEST_MODULE = /\.(test|fake)\.ts$/

/** Whether a path relative to the root is test code: a test, a fake or the harness. */
function isTestCode(relativePath) {
  return TEST_MODULE.test(relativePath) || OUTSIDE.has(relativePath.split(sep)[0])
}

function scriptText(path) {
  const text = readFileSync(path, 'utf8')
  if (!path.endsWith('.vue')) return text
  const { descriptor } = sfc.parse(text, { filename: path })
  return [descriptor.script?.content ?? '', descriptor.scriptSetup?.content ?? ''].join('\n')
}

/** Every specifier a module names: imports of values and of types, re-exports, `import()`. */
export function allImports(path) {
  const source = ts.createSourceFile(path, scriptText(path), ts.ScriptTarget.Latest, true, ts.ScriptKind.TS)
  const specifiers = []
  const walk = (node) => {
    if ((ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) && node.moduleSpecifier && ts.isStringLiteral(node.moduleSpecifier)) specifiers.push(node.moduleSpecifier.text)
    else if (ts.isCallExpression(node) && node.expression.kind === ts.SyntaxKind.ImportKeyword && node.arguments[0] && ts.isStringLiteral(node.arguments[0])) specifiers.push(node.arguments[0].text)
    else if (ts.isImportTypeNode(node) && ts.isLiteralTypeNode(node.argument) && ts.isStringLiteral(node.argument.literal)) specifiers.push(node.argument.literal.text)
    ts.forEachChild(node, walk)
  }
  walk(source)
  return specifiers
}

/** The floor of a path relative to the root: its index, its top folder, or null outside the floors. */
function placeOf(relativePath, floors) {
  const parts = relativePath.split(sep)
  if (parts.length === 1 || OUTSIDE.has(parts[0])) return null
  const index = floors.findIndex((floor) => floor.folders.includes(parts[0]))
  return { index, folder: parts[0] }
}

/** Each import that runs against the floors or into test code, as "from -> to (why)", and each module on no floor. */
export function findFloorBreaks(root = webDir, floors = WEB_FLOORS) {
  const breaks = []
  for (const file of sourceFiles(root).sort()) {
    const from = relative(root, file)
    const here = placeOf(from, floors)
    if (here === null) continue
    if (here.index < 0) {
      breaks.push(`${from} (on no floor)`)
      continue
    }
    for (const specifier of allImports(file)) {
      const target = resolveSpecifier(file, specifier)
      if (target === null || !SOURCE.test(target)) continue
      const to = relative(root, target)
      if (isTestCode(to) && !isTestCode(from)) {
        breaks.push(`${from} -> ${to} (product code importing test code)`)
        continue
      }
      const there = placeOf(to, floors)
      if (there === null || there.index < 0 || there.folder === here.folder) continue
      if (there.index > here.index) breaks.push(`${from} -> ${to} (up from ${floors[here.index].name} to ${floors[there.index].name})`)
      else if (there.index === here.index && floors[here.index].apart) breaks.push(`${from} -> ${to} (between ${floors[here.index].name})`)
    }
  }
  return breaks
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const breaks = findFloorBreaks(resolve(process.argv[2] ?? webDir))
  for (const line of breaks) console.log(line)
  console.log(breaks.length === 0 ? 'every import points down' : `${breaks.length} import(s) against the floors`)
  process.exitCode = breaks.length === 0 ? 0 : 1
}
