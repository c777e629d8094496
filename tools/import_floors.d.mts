export interface Floor {
  name: string
  folders: string[]
  apart?: boolean
}
/** The web's floors, lowest first. */
export const WEB_FLOORS: Floor[]
/** Every specifier a module names: imports of values and types, re-exports, `import()`. */
export function allImports(path: string): string[]
/** Each import against the floors or from product code into test code as "from -> to (why)", and each module on no floor. */
export function findFloorBreaks(root?: string, floors?: Floor[]): string[]
