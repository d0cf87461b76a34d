// Panels beside the canvas show the document as it stands between
// gestures: while a drag runs they keep what they showed, so a move
// redraws only the moved frames; they catch up on release.
import { shallowRef, watchEffect } from 'vue'

// read() must return a plain copy: a live record would be followed anyway.
export function useSettled(store, read) {
  const value = shallowRef(null)
  watchEffect(() => {
    if (store.state.gesture === null) value.value = read()
  })
  return value
}
