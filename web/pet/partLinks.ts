// A link from a part of the pet page to one built after it. The earlier part
// holds the link and reaches the later part through it only once the page
// has connected it (right after the later part is built); a call before that
// is a fault of the construction order and throws, naming the link.

export interface PartLink<T> {
  readonly name: string
  /** The linked part; throws while the link is not connected. */
  get(): T
  /** Connects the link once; a second connection throws. */
  connect(part: T): void
}

export function partLink<T>(name: string): PartLink<T> {
  let part: { value: T } | null = null
  return {
    name,
    get() {
      if (part === null) throw new Error(`pet page link "${name}" used before it is connected`)
      return part.value
    },
    connect(value) {
      if (part !== null) throw new Error(`pet page link "${name}" connected twice`)
      part = { value }
    },
  }
}
