// The remote open-source notice on the asset host. By default there is none
// (404); a control sets a valid one or an invalid one (a component that no
// licence block covers). Slow answers come from the latency control.
//
// Controls:
//   POST /__standin/oss-notice {mode: "none" | "valid" | "invalid"}

export const OSS_NOTICE_PATH = '/app/oss-notice-json/oss-notice.dictionary.json'

const COMPONENTS = [
  { name: 'Remote Widget', license: 'MIT License' },
  { name: 'remote widget', license: 'ISC License' },
]

function notice(mode) {
  const blocks = [{ title: 'MIT License', components: ['Remote Widget'], text: 'Remote MIT text<BR />second line' }]
  if (mode === 'valid') blocks.push({ title: 'ISC License', components: ['remote widget'], text: 'Remote ISC text' })
  // The components as a JSON text, as the service may send them.
  return { oss_notice: { components: JSON.stringify(COMPONENTS), licenseBlocks: blocks } }
}

export default {
  name: 'ossNotice',
  install(ctx) {
    let mode = 'none'
    ctx.onReset(() => {
      mode = 'none'
    })
    ctx.route('GET', OSS_NOTICE_PATH, () => (mode === 'none' ? { status: 404, json: { message: 'no notice' } } : { json: notice(mode) }))
    ctx.control('POST', 'oss-notice', ({ body }) => {
      if (!['none', 'valid', 'invalid'].includes(body?.mode)) throw new Error('mode must be none, valid or invalid')
      mode = body.mode
      return { json: { mode } }
    })
  },
}
