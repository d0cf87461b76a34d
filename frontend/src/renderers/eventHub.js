// Events of one page: what the page raises reaches its own subscribers only;
// subscribers also hear the events of `outside` (the back end's bus), when
// one is given as a subscribe function (name, callback) → unsubscribe.
export function createEventHub(outside = null) {
  const listeners = new Map()

  function on(name, callback) {
    if (!listeners.has(name)) listeners.set(name, new Set())
    listeners.get(name).add(callback)
    const offOutside = outside ? outside(name, callback) : null
    return () => {
      listeners.get(name)?.delete(callback)
      offOutside?.()
    }
  }

  function emit(name, payload) {
    for (const callback of [...(listeners.get(name) ?? [])]) {
      try {
        callback(payload)
      } catch (e) {
        console.error(`event ${name}:`, e)
      }
    }
  }

  return { on, emit }
}
