// The back end as the store's tests see it: `answers` holds the answer of
// each operation by name (a function is called with the arguments).
// Tests use it as the mock of bridge/backend.js.
import { vi } from 'vitest'

export const answers = {}

export const callApp = vi.fn(async (name, ...args) => {
  const a = answers[name]
  return typeof a === 'function' ? a(...args) : a
})
export const emitEvent = vi.fn()
export const onEvent = vi.fn(() => () => {})
export const shell = vi.fn()
