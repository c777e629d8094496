/** The specifiers of the imports and re-exports of a module that stay at run time. */
export function runtimeImports(path: string): string[]
/** Every circle once, as the paths (relative to `root`, default web/) from its first module back to it. */
export function findImportCircles(root?: string): string[][]
