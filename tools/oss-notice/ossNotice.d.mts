// Types of ossNotice.mjs for the web project's TypeScript (its build and tests).

export interface ShippedComponent {
  name: string
  version: string
  license: string
  files: Array<{ name: string; text: string }>
}

export interface OssNotice {
  components: Array<{ name: string; license: string }>
  licenseBlocks: Array<{ title: string; components: string[]; text: string }>
}

/** What the Debian part reads from the system. */
export interface DebianSystem {
  neededLibraries(file: string): string[]
  resolvedLibraries(file: string): Map<string, string>
  dpkgSearch(patterns: string[]): string
  dpkgQuery(packages: string[]): string
  readCopyright(pkg: string): string | null
}

export const COMPILED_IN_DEBIAN_PACKAGES: string[]
export const debianSystem: DebianSystem
export function licenceExpression(spdx: unknown): string
export function bundledPackagePaths(webDir: string, moduleIds: Iterable<string>): Set<string>
export function productionPackagePaths(webDir: string): Set<string>
export function npmComponents(webDir: string, paths: Iterable<string>): ShippedComponent[]
export function neededLibraries(file: string): string[]
export function resolvedLibraries(file: string): Map<string, string>
export function packagesOfLibraries(sonames: string[], dpkgSearch: (patterns: string[]) => string, resolved?: Map<string, string>): Map<string, string>
export function debianComponents(elfFiles: string[], compiledIn?: string[], system?: DebianSystem): ShippedComponent[]
export function buildOssNotice(shipped: ShippedComponent[]): OssNotice
