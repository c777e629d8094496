// The XHR sender: a form-encoded POST with a time-out, repeated at once after
// each failure while tries are left. Success runs once; failure once per
// failed attempt.

import type { Logger } from './logger'

export interface AjaxTaskOptions {
  data: string
  url: string
  tryCount?: number
  success?: (response: string) => void
  failure?: (status: number) => void
  debug?: boolean
  timeoutMs: number
  logger: Logger
  createRequest?: () => XMLHttpRequest
}

export class AjaxTask {
  tryCount: number
  private readonly options: AjaxTaskOptions

  constructor(options: AjaxTaskOptions) {
    this.options = options
    this.tryCount = typeof options.tryCount === 'number' ? options.tryCount : 3
  }

  run(): void {
    const { options } = this
    const request = options.createRequest ? options.createRequest() : new XMLHttpRequest()
    let ended = false
    const end = () => {
      ended = true
      clearTimeout(timer)
      request.onreadystatechange = null
    }
    request.open('POST', options.url, true)
    request.setRequestHeader('Content-type', 'application/x-www-form-urlencoded')
    const timer = setTimeout(() => {
      try {
        request.abort()
      } catch (error) {
        options.logger.error(error)
      }
      if (ended) return
      end()
      this.fail(0)
    }, options.timeoutMs)
    request.onreadystatechange = () => {
      if (request.readyState !== 4 || ended) return
      try {
        const status = request.status
        if (status >= 100 && status < 200) {
          options.logger.info('Ignoring temporary status code 1xx.')
          return
        }
        end()
        if ((status >= 200 && status < 300) || status === 304) {
          options.success?.(request.responseText)
          if (options.debug) this.printDebugAnswer(request.responseText)
          return
        }
        this.fail(status)
      } catch (error) {
        options.logger.error(error)
      }
    }
    request.send(options.data)
  }

  private printDebugAnswer(text: string): void {
    const answer = JSON.parse(text) as { errorLevel?: unknown }
    if (answer.errorLevel !== 0) this.options.logger.warn(answer)
    else this.options.logger.info(answer)
  }

  private fail(status: number): void {
    this.options.failure?.(status)
    this.onFailed()
  }

  onFailed(): void {
    if (this.tryCount > 0) {
      this.tryCount -= 1
      if (this.tryCount >= 0) this.run()
    }
  }
}
