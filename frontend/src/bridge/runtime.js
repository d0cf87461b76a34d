// The page's side of the bridge. The same code runs in the desktop window
// (WebKit script messages) and in browser mode (HTTP + Server-Sent Events).
// It exposes window.dalvero.App.<Operation>(...) promise wrappers built from
// the back end's catalogue, and an event runtime.

const listeners = new Map() // event name -> Set of callbacks

function deliverLocally(name, values) {
  const set = listeners.get(name)
  if (!set) return
  for (const cb of [...set]) {
    try {
      cb(...values)
    } catch (e) {
      console.error(`event ${name}:`, e)
    }
  }
}

function nativeTransport() {
  const handler = window.webkit.messageHandlers.dalvero
  const pending = new Map()
  let nextId = 1
  window.__dalveroBridge = {
    resolve(id, ok, value) {
      const p = pending.get(id)
      if (!p) return
      pending.delete(id)
      if (ok) p.resolve(value)
      else p.reject(new Error(value))
    },
    event(name, values) {
      deliverLocally(name, values)
    },
  }
  const send = (message) =>
    new Promise((resolve, reject) => {
      const id = nextId++
      pending.set(id, { resolve, reject })
      handler.postMessage(JSON.stringify({ ...message, id }))
    })
  return {
    catalogue: async () => window.__dalveroCatalogue || [],
    call: (name, args) => send({ kind: 'call', name, args }),
    emit: (name, data) => send({ kind: 'emit', name, data }),
    runtime: (name, args) => send({ kind: 'runtime', name, args }),
  }
}

function httpTransport() {
  let clientId = 0
  const post = async (path, body) => {
    const res = await fetch(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      credentials: 'same-origin',
      body: JSON.stringify(body),
    })
    const answer = await res.json().catch(() => ({ error: `HTTP ${res.status}` }))
    if (!res.ok) throw new Error(answer.error || `HTTP ${res.status}`)
    return answer.result
  }
  const ready = new Promise((resolve) => {
    const source = new EventSource('bridge/events')
    source.onmessage = (msg) => {
      const event = JSON.parse(msg.data)
      if (event.name === '__bridge_client') {
        clientId = event.data[0]
        resolve()
        return
      }
      deliverLocally(event.name, event.data)
    }
    source.onerror = () => resolve() // calls still work without events
  })
  return {
    ready,
    catalogue: async () => {
      const res = await fetch('bridge/catalogue', { credentials: 'same-origin' })
      return res.json()
    },
    call: (name, args) => post('bridge/call', { name, args }),
    emit: (name, data) => post('bridge/emit', { name, data, client: clientId }),
    runtime: (name, args) => post('bridge/runtime', { name, args }),
  }
}

function isNative() {
  return !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.dalvero)
}

export async function connectBridge() {
  const native = isNative()
  const transport = native ? nativeTransport() : httpTransport()
  if (transport.ready) await transport.ready
  const catalogue = await transport.catalogue()
  const App = {}
  for (const op of catalogue) {
    App[op.name] = (...args) => transport.call(op.name, args)
  }
  const runtime = {
    EventsOn(name, cb) {
      if (!listeners.has(name)) listeners.set(name, new Set())
      listeners.get(name).add(cb)
      return () => listeners.get(name)?.delete(cb)
    },
    EventsOff(name) {
      listeners.delete(name)
    },
    EventsEmit(name, ...data) {
      deliverLocally(name, data)
      return transport.emit(name, data)
    },
    WindowFullscreen() {
      if (native) return transport.runtime('WindowFullscreen', [])
      return document.documentElement.requestFullscreen?.().catch(() => {})
    },
    WindowUnfullscreen() {
      if (native) return transport.runtime('WindowUnfullscreen', [])
      return document.fullscreenElement ? document.exitFullscreen() : Promise.resolve()
    },
    Quit() {
      return transport.runtime('Quit', [])
    },
    ClipboardSetText(text) {
      if (native) return transport.runtime('ClipboardSetText', [text])
      return navigator.clipboard?.writeText(text)
    },
  }
  window.dalvero = { App, runtime }
  return window.dalvero
}
