// The stand-in's logs (requests, collector items, reports) keep the newest
// entries only, so that a stand-in left running for days keeps its size.

export const LOG_LIMIT = 5000

/** Appends `entry` to `log`, dropping the oldest entries beyond LOG_LIMIT. */
export function keepNewest(log, entry) {
  log.push(entry)
  if (log.length > LOG_LIMIT) log.splice(0, log.length - LOG_LIMIT)
}
