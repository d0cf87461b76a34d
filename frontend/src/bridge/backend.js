// The one door from components and the store to the back end. Everything
// goes through here so tests can replace it with a mock.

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

// Answers of convention A mark failure with "Error:" anywhere in the text.
export const isError = (answer) => typeof answer === 'string' && answer.includes('Error:')
