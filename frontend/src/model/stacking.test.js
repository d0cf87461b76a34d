import { describe, expect, it } from 'vitest'
import { lowered, raised, toBottom, toTop } from './stacking.js'

const comps = (...zs) => zs.map((zIndex) => ({ style: { zIndex } }))

describe('stacking', () => {
  it.each([
    ['raise past the next larger value', raised, [1, 3, 5], 0, 4],
    ['raise the topmost by one', raised, [1, 3, 5], 2, 6],
    ['lower below the next smaller value', lowered, [1, 3, 5], 2, 2],
    ['lower the bottommost by one while above 0', lowered, [2, 3], 0, 1],
    ['the bottommost at 0 stays', lowered, [0, 3], 0, 0],
    ['next smaller at 0 leaves the value', lowered, [0, 3], 1, 3],
    ['top is the largest plus one', toTop, [1, 3, 5], 0, 6],
    ['bottom is the smallest less one', toBottom, [3, 4], 1, 2],
    ['bottom never goes below 0', toBottom, [1, 4], 1, 0],
  ])('%s', (_, fn, zs, i, expected) => {
    const all = comps(...zs)
    expect(fn(all[i], all)).toBe(expected)
  })
})
