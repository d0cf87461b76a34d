import { describe, expect, it } from 'vitest'
import { sharedCopy } from './sharedCopy.js'

const label = (id, left = 0) => ({ id, style: { left, top: 0 }, innerStyle: { text: id, list: [] } })

describe('history copies reuse what did not change', () => {
  it('copies deeply: the live value may change afterwards', () => {
    const live = { components: [label('a')] }
    const copy = sharedCopy(undefined, live)
    live.components[0].style.left = 9
    expect(copy).toEqual({ components: [label('a')] })
  })

  it.each([
    ['nothing changed: the earlier copy itself', (p) => p, ['a', 'b'], true],
    ['one component moved', (p) => ({ components: [label('a', 5), p.components[1]] }), ['b'], false],
    ['reordered', (p) => ({ components: [p.components[1], p.components[0]] }), ['a', 'b'], false],
    ['a component added', (p) => ({ components: [...p.components, { id: 'x' }] }), ['a', 'b'], false],
    ['grouped', (p) => ({ components: [{ id: 'g', components: p.components }] }), ['a', 'b'], false],
  ])('%s', (_, edit, kept, whole) => {
    const previous = sharedCopy(undefined, { components: [label('a'), label('b')] })
    const known = new Map(previous.components.map((c) => [c.id, c]))
    const value = edit(structuredClone(previous))
    const copy = sharedCopy(previous, value, known)
    expect(copy).toEqual(value)
    expect(copy === previous).toBe(whole)
    const all = [...copy.components, ...(copy.components[0].components ?? [])]
    for (const id of kept) expect(all.find((c) => c.id === id)).toBe(known.get(id))
  })

  it('a member removed or set to undefined is a change', () => {
    const previous = sharedCopy(undefined, { a: 1, b: 2 })
    expect(sharedCopy(previous, { a: 1 })).toEqual({ a: 1 })
    expect(sharedCopy(previous, { a: 1, b: undefined })).not.toBe(previous)
  })
})
