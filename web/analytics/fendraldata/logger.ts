// The library's console output: info, warning and error lines while `showLog`
// is on, and a listener that receives the first argument of every info line.

export type PrintListener = (message: unknown) => void

export interface Logger {
  showLog: boolean | string
  listener: PrintListener | null
  info(...args: unknown[]): void
  warn(...args: unknown[]): void
  error(...args: unknown[]): void
}

function firstAsJson(showLog: boolean | string, args: unknown[]): unknown[] {
  if (showLog !== true && showLog !== 'string') return args
  if (args.length === 0) return args
  let head: unknown = args[0]
  try {
    head = JSON.stringify(args[0], null, 8) ?? args[0]
  } catch {
    // Cyclic values print as they are.
  }
  return [head, ...args.slice(1)]
}

export function createLogger(): Logger {
  const logger: Logger = {
    showLog: true,
    listener: null,
    info(...args) {
      if (!logger.showLog) return
      console.log(...firstAsJson(logger.showLog, args))
      try {
        logger.listener?.(args[0])
      } catch {
        // A failing listener must not stop the library.
      }
    },
    warn(...args) {
      if (logger.showLog) console.warn(...firstAsJson(logger.showLog, args))
    },
    error(...args) {
      if (logger.showLog) console.error(...firstAsJson(logger.showLog, args))
    },
  }
  return logger
}

/** Storage failures are printed whatever the switch. */
export function logStorageError(error: unknown): void {
  console.error(`localStorage error: ${String(error)}`)
}
