// Finds import circles among the web modules: module A imports B (directly or
// through others) and B imports A. Only imports that are still there at run
// time count: plain imports, side-effect imports and re-exports do; imports of
// types only do not (the compiler drops them), nor does a dynamic `import()`
// (it runs after both modules are loaded). A single-file component counts
// with its compiled script, so an import its template alone uses is kept.
//   node tools/import_circles.mjs [folder]   (default: web/; exit code 1 on a circle)

import { readdirSync, readFileSync, statSync } from 'node:fs'
import { createRequire } from 'node:module'
import { dirname, extname, join, relative, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const webDir = fileURLToPath(new URL('../web/', import.meta.url))
const requireFromWeb = createRequire(join(webDir, 'package.json'))
const ts = requireFromWeb('typescript')
const sfc = requireFromWeb('@vue/compiler-sfc')
// As the build does: a component's props may name types imported from other modules.
sfc.registerTS(() => ts)

export const SOURCE = /\.(ts|mts|js|mjs|vue)$/
const SKIPPED = new Set(['node_modules', 'dist', '.git'])

export function sourceFiles(dir, out = []) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (SKIPPED.has(entry.name)) continue
    const path = join(dir, entry.name)
    if (entry.isDirectory()) sourceFiles(path, out)
    else if (SOURCE.test(entry.name) && !entry.name.endsWith('.d.ts')) out.push(path)
  }
  return out
}

/** The script of a file as it runs: TypeScript without its types, a component compiled. */
function runtimeScript(path) {
  const text = readFileSync(path, 'utf8')
  if (!path.endsWith('.vue')) return text
  const { descriptor } = sfc.parse(text, { filename: path })
  if (!descriptor.script && !descriptor.scriptSetup) return ''
  return sfc.compileScript(descriptor, { id: path, inlineTemplate: true }).content
}

/** The names a script uses as values (not in types), a superset is harmless: it only keeps an import. */
function valueNames(source) {
  const names = new Set()
  const walk = (node) => {
    if (ts.isImportDeclaration(node) || ts.isInterfaceDeclaration(node) || ts.isTypeAliasDeclaration(node)) return
    // `class A extends B`: B is a value even though the clause is typed.
    if (ts.isHeritageClause(node)) {
      if (node.token === ts.SyntaxKind.ExtendsKeyword && ts.isClassLike(node.parent)) for (const type of node.types) walk(type.expression)
      return
    }
    if (ts.isTypeNode(node)) return
    if (ts.isIdentifier(node)) names.add(node.text)
    ts.forEachChild(node, walk)
  }
  walk(source)
  return names
}

/** Whether an import stays when the types are taken out: the compiler drops one none of whose names is used as a value. */
function importStays(statement, used) {
  const clause = statement.importClause
  if (!clause) return true
  if (clause.isTypeOnly) return false
  const bindings = []
  if (clause.name) bindings.push(clause.name.text)
  const named = clause.namedBindings
  if (named && ts.isNamespaceImport(named)) bindings.push(named.name.text)
  else if (named) for (const element of named.elements) if (!element.isTypeOnly) bindings.push(element.name.text)
  return bindings.some((name) => used.has(name))
}

function reExportStays(statement) {
  if (statement.isTypeOnly) return false
  const clause = statement.exportClause
  return !clause || !ts.isNamedExports(clause) || clause.elements.length === 0 || clause.elements.some((element) => !element.isTypeOnly)
}

/** The specifiers of the imports and re-exports of a module that stay at run time. */
export function runtimeImports(path) {
  const script = runtimeScript(path)
  const source = ts.createSourceFile(path, script, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS)
  const used = valueNames(source)
  const specifiers = []
  for (const statement of source.statements) {
    const specifier = statement.moduleSpecifier
    if (!specifier || !ts.isStringLiteral(specifier)) continue
    if (ts.isImportDeclaration(statement) ? importStays(statement, used) : ts.isExportDeclaration(statement) && reExportStays(statement)) specifiers.push(specifier.text)
  }
  return specifiers
}

export function resolveSpecifier(from, specifier) {
  if (!specifier.startsWith('.')) return null
  const base = resolve(dirname(from), specifier.replace(/\?.*$/, ''))
  const candidates = extname(base) ? [base] : []
  candidates.push(...['.ts', '.mts', '.js', '.mjs', '.vue'].map((ext) => base + ext), join(base, 'index.ts'))
  return candidates.find((candidate) => statSync(candidate, { throwIfNoEntry: false })?.isFile()) ?? null
}

/** Every circle once, as the paths (relative to `root`) from its first module back to it. */
export function findImportCircles(root = webDir) {
  const graph = new Map()
  for (const file of sourceFiles(root)) {
    const targets = runtimeImports(file)
      .map((specifier) => resolveSpecifier(file, specifier))
      .filter((target) => target !== null && SOURCE.test(target))
    graph.set(file, [...new Set(targets)])
  }
  // Tarjan's strongly connected components: each component of more than one
  // module (or a module importing itself) holds at least one circle.
  let index = 0
  const order = new Map()
  const low = new Map()
  const stack = []
  const onStack = new Set()
  const components = []
  function visit(node) {
    order.set(node, index)
    low.set(node, index)
    index += 1
    stack.push(node)
    onStack.add(node)
    for (const next of graph.get(node) ?? []) {
      if (!order.has(next)) {
        visit(next)
        low.set(node, Math.min(low.get(node), low.get(next)))
      } else if (onStack.has(next)) low.set(node, Math.min(low.get(node), order.get(next)))
    }
    if (low.get(node) !== order.get(node)) return
    const component = []
    let member
    do {
      member = stack.pop()
      onStack.delete(member)
      component.push(member)
    } while (member !== node)
    if (component.length > 1 || (graph.get(node) ?? []).includes(node)) components.push(component)
  }
  for (const node of [...graph.keys()].sort()) if (!order.has(node)) visit(node)
  return components.flatMap((component) => circlesIn(component, graph)).map((circle) => circle.map((file) => relative(root, file)))
}

/** The elementary circles of one component, each starting at its smallest module. */
function circlesIn(component, graph) {
  const members = new Set(component)
  const sorted = [...component].sort()
  const circles = []
  for (const [at, start] of sorted.entries()) {
    const allowed = new Set(sorted.slice(at))
    const path = [start]
    const walk = (node) => {
      for (const next of graph.get(node) ?? []) {
        if (!members.has(next) || !allowed.has(next)) continue
        if (next === start) circles.push([...path, start])
        else if (!path.includes(next)) {
          path.push(next)
          walk(next)
          path.pop()
        }
      }
    }
    walk(start)
  }
  return circles
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = resolve(process.argv[2] ?? webDir)
  const circles = findImportCircles(root)
  for (const circle of circles) console.log(circle.join(' -> '))
  console.log(circles.length === 0 ? 'no import circles' : `${circles.length} import circle(s)`)
  process.exitCode = circles.length === 0 ? 0 : 1
}
