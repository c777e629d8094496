#!/usr/bin/env node
// Writes the open-source notice of this build as JSON.
//   node tools/oss-notice/generate.mjs --web web [--elf program]... [--out file]
// Without --elf only the compiled-in Debian packages are listed beside npm's.

import { writeFileSync } from 'node:fs'
import { resolve } from 'node:path'
import { buildOssNotice, debianComponents, npmComponents, productionPackagePaths } from './ossNotice.mjs'

const args = process.argv.slice(2)
const values = (flag) => args.flatMap((arg, i) => (arg === flag && args[i + 1] ? [args[i + 1]] : []))
const webDir = resolve(values('--web')[0] ?? 'web')
const notice = buildOssNotice([...npmComponents(webDir, productionPackagePaths(webDir)), ...debianComponents(values('--elf'))])
const text = `${JSON.stringify(notice)}\n`
const out = values('--out')[0]
if (out) writeFileSync(out, text)
else process.stdout.write(text)
