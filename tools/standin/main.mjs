#!/usr/bin/env node
// Runs the stand-in service:  node tools/standin/main.mjs [--port N] [--host 127.0.0.1]
// The first line of output is "nolu-standin port=<port>"; SIGTERM or SIGINT stops it.

import { parseArgs } from 'node:util'
import { startStandin } from './server.mjs'

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '47310' },
    host: { type: 'string', default: '127.0.0.1' },
  },
})

const port = Number(values.port)
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`nolu-standin: invalid port ${values.port}`)
  process.exit(2)
}
if (!['127.0.0.1', 'localhost'].includes(values.host)) {
  console.error('nolu-standin: binds to loopback only')
  process.exit(2)
}

const standin = await startStandin({ port, host: values.host }).catch((error) => {
  console.error(`nolu-standin: ${error.message}`)
  process.exit(1)
})
console.log(`nolu-standin port=${standin.port}`)

const stop = async () => {
  await standin.close()
  process.exit(0)
}
process.on('SIGTERM', stop)
process.on('SIGINT', stop)
