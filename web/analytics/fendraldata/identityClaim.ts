// One device id per storage origin, also when several windows start together
// on empty storage. Local storage has no atomic read-and-write across pages,
// so each page that finds no id proposes one here, inside an indexed-database
// transaction (serialised by the browser for all pages of the origin): the
// first proposal of a start wins and every other page adopts it. A claim
// older than CLAIM_WINDOW_MS belongs to an earlier start and is replaced, so
// storage that was cleared or damaged since still gets a new id.

export const CLAIM_DATABASE = 'fendraldata-identity'
const CLAIM_STORE = 'claims'
export const CLAIM_WINDOW_MS = 60_000
/**
 * A database that does not answer must not hold the page's first events for
 * long; but seven windows starting together on a busy machine can wait some
 * seconds for its answer, and a page that gives up starts a second id.
 */
export const CLAIM_TIME_LIMIT_MS = 10_000

export interface IdentityArbiter {
  /** The id every page of this start uses for `name`: an earlier page's, or `candidate`. */
  claim(name: string, candidate: string): Promise<string>
}

interface ClaimRecord {
  id: string
  at: number
}

function isFreshClaim(value: unknown, now: number): value is ClaimRecord {
  if (typeof value !== 'object' || value === null) return false
  const record = value as Partial<ClaimRecord>
  if (typeof record.id !== 'string' || record.id === '' || typeof record.at !== 'number') return false
  const age = now - record.at
  return age >= 0 && age < CLAIM_WINDOW_MS
}

function openDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = factory.open(CLAIM_DATABASE, 1)
    request.onupgradeneeded = () => request.result.createObjectStore(CLAIM_STORE)
    request.onsuccess = () => resolve(request.result)
    request.onerror = () => reject(request.error)
    request.onblocked = () => reject(new Error('identity database blocked'))
  })
}

function claimIn(db: IDBDatabase, name: string, candidate: string, now: () => number): Promise<string> {
  return new Promise((resolve, reject) => {
    const transaction = db.transaction(CLAIM_STORE, 'readwrite')
    const store = transaction.objectStore(CLAIM_STORE)
    let winner = candidate
    const read = store.get(name)
    read.onsuccess = () => {
      const at = now()
      if (isFreshClaim(read.result, at)) winner = read.result.id
      else store.put({ id: candidate, at } satisfies ClaimRecord, name)
    }
    transaction.oncomplete = () => resolve(winner)
    transaction.onerror = () => reject(transaction.error)
    transaction.onabort = () => reject(transaction.error)
  })
}

/** The arbiter of the page's indexed database; null where there is none. */
export function indexedDbArbiter(
  factory: IDBFactory | undefined = typeof indexedDB === 'undefined' ? undefined : indexedDB,
  now: () => number = Date.now,
  timeLimitMs = CLAIM_TIME_LIMIT_MS,
): IdentityArbiter | null {
  if (!factory) return null
  return {
    claim(name, candidate) {
      const work = openDatabase(factory).then(async (db) => {
        try {
          return await claimIn(db, name, candidate, now)
        } finally {
          db.close()
        }
      })
      // Without an answer the page keeps its own proposal, as without a database.
      return new Promise<string>((resolve) => {
        const timer = setTimeout(() => resolve(candidate), timeLimitMs)
        work.then(
          (winner) => {
            clearTimeout(timer)
            resolve(winner)
          },
          () => {
            clearTimeout(timer)
            resolve(candidate)
          },
        )
      })
    },
  }
}
