// Size of the open-source notice a web build ships: raw and brotli bytes,
// components and licence blocks, beside the bundle's own JavaScript as the
// baseline measured in the same run.
//   node tools/measure_oss_notice.mjs [dist]   (default: builds web/ into a temporary folder)
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readdirSync, readFileSync, statSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { brotliCompressSync } from 'node:zlib'

const web = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'web')
let dist = process.argv[2]
if (!dist) {
  dist = mkdtempSync(path.join(tmpdir(), 'nolu-notice-'))
  execFileSync('npx', ['vite', 'build', '--logLevel', 'error'], { cwd: web, stdio: 'inherit', env: { ...process.env, NOLU_WEB_OUT_DIR: dist } })
}
const notice = readFileSync(path.join(dist, 'oss-notice.json'))
const parsed = JSON.parse(notice.toString('utf8'))
const scripts = readdirSync(path.join(dist, 'assets')).filter((file) => file.endsWith('.js'))
const scriptBytes = scripts.reduce((sum, file) => sum + statSync(path.join(dist, 'assets', file)).size, 0)
const brotli = brotliCompressSync(notice).length
const scriptBrotli = scripts.reduce((sum, file) => sum + brotliCompressSync(readFileSync(path.join(dist, 'assets', file))).length, 0)
console.log(`notice: ${notice.length} bytes raw, ${brotli} bytes brotli; ${parsed.components.length} components, ${parsed.licenseBlocks.length} blocks`)
console.log(`bundle JavaScript (baseline): ${scriptBytes} bytes raw, ${scriptBrotli} bytes brotli`)
console.log(`ratio notice/bundle: raw ${(notice.length / scriptBytes).toFixed(3)}, brotli ${(brotli / scriptBrotli).toFixed(3)}`)
