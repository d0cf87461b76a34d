// The remote service panel of display mode: the server, its address and the
// credentials that others log in or push with.
import { askApp } from '../../bridge/answers.js'
import { shell } from '../../bridge/backend.js'

const action = (name, perform) => ({ name, undo: 'none', perform })

function setRemote({ state, commit }, patch) {
  commit('setDisplay', { remote: { ...state.display.remote, ...patch } })
}

// The address after host in the list, wrapping; the first when host is not in it.
export function nextAddress(list, host) {
  const at = list.indexOf(host)
  return at < 0 ? list[0] : list[(at + 1) % list.length]
}

export default [
  action('checkRemote', async (context) => {
    const { commit } = context
    const [status, passwd, token] = await Promise.all([
      askApp('StatusRemoteWeb'),
      askApp('RequestGetRemotePasswd'),
      askApp('RequestGetRemoteToken'),
    ])
    if (status.ok && status.value !== -1) setRemote(context, { running: true, port: status.value })
    if (status.ok && status.value === -1) setRemote(context, { running: false })
    if (passwd.ok) commit('setDisplay', { remotePasswd: passwd.value })
    if (token.ok) commit('setDisplay', { remoteToken: token.value })
    const failed = [status, passwd, token].find((r) => !r.ok)
    if (failed) commit('setMessage', failed.error)
  }),
  action('toggleRemote', async (context) => {
    const { state, commit } = context
    if (state.display.remote.running) {
      const r = await askApp('StopRemoteWeb')
      if (!r.ok) return commit('setMessage', r.error)
      return setRemote(context, { running: false })
    }
    const r = await askApp('StartRemoteWeb', state.display.remote.host)
    if (!r.ok) return commit('setMessage', r.error)
    const port = Number(String(r.value).split(':').pop())
    setRemote(context, { running: true, ...(Number.isInteger(port) && port > 0 ? { port } : {}) })
  }),
  action('nextRemoteAddress', async (context) => {
    const r = await askApp('RequestIPAddress')
    if (!r.ok) return context.commit('setMessage', r.error)
    if (r.value.length) setRemote(context, { host: nextAddress(r.value, context.state.display.remote.host) })
  }),
  action('renewRemotePasswd', async ({ commit }) => {
    const r = await askApp('ReqestResetRemoteSessionPasswd')
    commit(...(r.ok ? ['setDisplay', { remotePasswd: r.value }] : ['setMessage', r.error]))
  }),
  action('renewRemoteToken', async ({ commit }) => {
    const r = await askApp('ReqestResetRemoteSessionToken')
    commit(...(r.ok ? ['setDisplay', { remoteToken: r.value }] : ['setMessage', r.error]))
  }),
  action('copyText', async ({ commit }, text) => {
    try {
      await shell('ClipboardSetText', text)
      commit('setMessage', '复制完成')
    } catch (e) {
      commit('setMessage', e instanceof Error ? e.message : String(e))
    }
  }),
]
