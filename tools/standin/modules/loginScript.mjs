// A login script of our own with the contract of the maker's domestic login
// script (global FzSDK: core.init / getInitStatus / openLoginView / hide,
// event.on for onInitSccessful, onCloseView, onClickBackground,
// onLoginSuccessful, onLoginFailed; __FENDRALJSSDKSTATE__.viewType; a
// "登录成功" toast), served where the build's script host points.
//
// Controls:
//   POST /__standin/login-script {mode?: "ok" | "missing" | "slow-init", account?: {cuid, accessToken, userName, puid} | null}
//        "missing" answers 404, "slow-init" fires the init event after 7 s; without an account the
//        login reports no cuid

export const SCRIPT_PATH = '/pro/web-sdk/1.x/fz-sdk.js'
export const STYLE_PATH = '/pro/web-sdk/1.x/style.css'

function scriptText(initDelayMs, account) {
  return `(() => {
  const handlers = {}
  const fire = (name, value) => (handlers[name] || []).forEach((h) => h(value))
  const state = (window.__FENDRALJSSDKSTATE__ = { viewType: '' })
  let initialised = false
  const account = ${JSON.stringify(account)}
  const close = () => {
    document.getElementById('FzSDK')?.remove()
    state.viewType = ''
  }
  window.FzSDK = {
    core: {
      init(configs) {
        if (!configs || !configs.clientId) throw new Error('missing client settings')
        setTimeout(() => { initialised = true; fire('onInitSccessful') }, ${initDelayMs})
      },
      getInitStatus: () => initialised,
      openLoginView() {
        if (!initialised) throw new Error('not initialised')
        close()
        const host = document.createElement('div')
        host.id = 'FzSDK'
        host.innerHTML = '<div class="_mask_q1" style="position:fixed;inset:0"></div>' +
          '<div class="_container_l3mux_9" style="position:fixed;left:0;top:0;width:420px;height:360px;background:#fff;border-radius:12px">' +
          '<h2 style="margin:24px">通行证登录</h2><button type="button" class="fz-login">登录</button> <button type="button" class="fz-close">关闭</button></div>'
        document.body.appendChild(host)
        state.viewType = 'login'
        host.querySelector('._mask_q1').addEventListener('click', () => fire('onClickBackground'))
        host.querySelector('.fz-close').addEventListener('click', () => { close(); fire('onCloseView') })
        host.querySelector('.fz-login').addEventListener('click', () => {
          close()
          const toast = document.createElement('div')
          toast.className = '_toast_l3mux_1'
          toast.textContent = '登录成功'
          document.body.appendChild(toast)
          fire('onLoginSuccessful', account ? { cuid: account.cuid, token: account.accessToken, username: account.userName, sdk_openid: account.puid } : { token: 'none' })
        })
      },
      hide() { close(); fire('onCloseView') },
    },
    event: { on(name, handler) { (handlers[name] = handlers[name] || []).push(handler) } },
  }
})()
`
}

export default {
  name: 'loginScript',
  install(ctx) {
    let mode = 'ok'
    let account = null
    ctx.onReset(() => {
      mode = 'ok'
      account = null
    })
    ctx.route('GET', SCRIPT_PATH, () =>
      mode === 'missing'
        ? { status: 404, text: 'not found', contentType: 'text/plain' }
        : { text: scriptText(mode === 'slow-init' ? 7000 : 50, account), contentType: 'text/javascript' },
    )
    ctx.route('GET', STYLE_PATH, () => ({ text: '#FzSDK { font-family: sans-serif; }\n', contentType: 'text/css' }))
    ctx.control('POST', 'login-script', ({ body }) => {
      if (body?.mode !== undefined && !['ok', 'missing', 'slow-init'].includes(body.mode)) throw new Error('mode must be ok, missing or slow-init')
      if (body?.mode !== undefined) mode = body.mode
      if (body?.account !== undefined) account = body.account
      return { json: { mode, account } }
    })
  },
}
