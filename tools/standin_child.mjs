// The local stand-in as a child process of a measuring script: started on a
// port of its own choosing; resolves with its origin once it listens.
import { spawn } from 'node:child_process'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const main = path.join(path.dirname(fileURLToPath(import.meta.url)), 'standin/main.mjs')

/** Starts the stand-in with the extra arguments; { child, origin } ("http://127.0.0.1:<port>"). */
export async function startStandinChild(args = []) {
  const child = spawn(process.execPath, [main, '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'inherit'] })
  const origin = await new Promise((resolve, reject) => {
    let out = ''
    child.once('exit', (code) => reject(new Error(`the stand-in ended with ${code}`)))
    child.stdout.on('data', (chunk) => {
      out += chunk
      const match = /nolu-standin port=(\d+)/.exec(out)
      if (match) resolve(`http://127.0.0.1:${match[1]}`)
    })
  })
  return { child, origin }
}
