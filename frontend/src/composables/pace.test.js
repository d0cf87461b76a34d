import { describe, expect, it } from 'vitest'
import { createPace } from './pace.js'

describe('work spread over frames', () => {
  it.each([
    ['short frames grow it up to the most', [10, 10, 10, 10, 10], [6, 9, 14, 20, 20]],
    ['long frames halve it down to the least', [50, 50, 50], [2, 1, 1]],
    ['frames near the budget keep it', [25, 30, 32], [4, 4, 4]],
    ['a long frame after short ones', [10, 10, 40], [6, 9, 4]],
  ])('%s', (_, spent, counts) => {
    const pace = createPace({ first: 4, min: 1, max: 20 })
    expect(spent.map((ms) => pace.next(ms))).toEqual(counts)
  })
})
