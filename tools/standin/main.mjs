#!/usr/bin/env node
// Runs the stand-in service:
//   node tools/standin/main.mjs [--port N] [--host 127.0.0.1] [--keys DIR] [--tls-port N]
// --keys names the build's test keys (default: $NOLU_TEST_KEYS_DIR, else
// build/test-keys when it exists), which the update service's HTTPS listener
// on --tls-port (default: a free one) needs. Once everything listens, the
// output is "nolu-standin tls-port=<port>" (with keys only) and then
// "nolu-standin port=<port>"; SIGTERM or SIGINT stops it.

import { existsSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { parseArgs } from 'node:util'
import { startStandin } from './server.mjs'

const defaultKeys = process.env.NOLU_TEST_KEYS_DIR || path.join(path.dirname(fileURLToPath(import.meta.url)), '../../build/test-keys')

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '47310' },
    host: { type: 'string', default: '127.0.0.1' },
    keys: { type: 'string', default: defaultKeys },
    'tls-port': { type: 'string', default: '0' },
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

const tlsPort = Number(values['tls-port'])
if (!Number.isInteger(tlsPort) || tlsPort < 0 || tlsPort > 65535) {
  console.error(`nolu-standin: invalid TLS port ${values['tls-port']}`)
  process.exit(2)
}
const keysDir = existsSync(path.join(values.keys, 'server.pem')) ? values.keys : undefined

const standin = await startStandin({ port, host: values.host, keysDir, tlsPort }).catch((error) => {
  console.error(`nolu-standin: ${error.message}`)
  process.exit(1)
})
if (standin.ports.tls) console.log(`nolu-standin tls-port=${standin.ports.tls}`)
console.log(`nolu-standin port=${standin.port}`)

const stop = async () => {
  await standin.close()
  process.exit(0)
}
process.on('SIGTERM', stop)
process.on('SIGINT', stop)
