/** The specifiers of the imports and re-exports of a module that stay at run time. */
export function runtimeImports(path: string): string[]
/** Every circle once, as the paths (relative to `root`, default web/) from its first module back to it. */
export function findImportCircles(root?: string): string[][]
/** The web's source modules under `dir` (scripts and components, without declarations). */
export function sourceFiles(dir: string): string[]
/** The module a relative specifier names from `from`, or null for a package or a missing file. */
export function resolveSpecifier(from: string, specifier: string): string | null
