import { describe, expect, it } from 'vitest'
import { withLeaving } from './leavingEntries.js'

const key = (e) => e
const list = (s) => (s ? s.split('') : [])

describe('leaving entries keep their places', () => {
  it.each([
    ['the first part grouped into G', 'abcdef', 'defG', 'abc', 'abcdefG'],
    ['every other one removed', 'abcdef', 'bdf', 'ace', 'abcdef'],
    ['all removed', 'abc', '', 'abc', 'abc'],
    ['one leaving after one gone at once', 'abcd', 'ad', 'c', 'acd'],
    ['nothing leaving', 'abc', 'ab', '', 'ab'],
    ['a leaving entry that came back shows once', 'abc', 'abc', 'b', 'abc'],
    ['new entries keep their order among them', 'abcd', 'xcyd', 'ab', 'abxcyd'],
  ])('%s', (_, previous, now, leaving, want) => {
    const out = withLeaving(list(now), list(previous), (k) => leaving.includes(k), key)
    expect(out.join('')).toBe(want)
  })
})
