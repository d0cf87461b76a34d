// The one door to the back end. Calls go through askApp (answers.js), which
// turns every kind of failure into one form; tests replace this module.

function bridge() {
  const d = globalThis.window?.dalvero
  if (!d) throw new Error('bridge not connected')
  return d
}

export function callApp(name, ...args) {
  try {
    const op = bridge().App[name]
    if (!op) return Promise.reject(new Error(`no operation ${name}`))
    return op(...args)
  } catch (e) {
    return Promise.reject(e)
  }
}

export function onEvent(name, cb) {
  return bridge().runtime.EventsOn(name, cb)
}

export function emitEvent(name, ...data) {
  return bridge().runtime.EventsEmit(name, ...data)
}

export function shell(name, ...args) {
  return bridge().runtime[name](...args)
}
