import { describe, expect, it } from 'vitest'
import { iconWindowEnd, matchIcons, scrollIconWindow } from './iconWindow.js'

describe('icon list window', () => {
  it('ends on a whole row sized by the list height', () => {
    expect(iconWindowEnd(0)).toBe(72)
    expect(iconWindowEnd(60, 700)).toBe(180)
    expect(iconWindowEnd(0) % 6).toBe(0)
  })
  it.each([
    [0, -1, 7000, 0],
    [60, -1, 7000, 0],
    [0, 1, 7000, 60],
    [6940, 1, 7000, 6940],
    [0, 1, 50, 0],
  ])('from %i with wheel %i over %i matches goes to %i', (first, dy, n, to) => {
    expect(scrollIconWindow(first, dy, n)).toBe(to)
  })
  it('matches case-insensitively anywhere in the name', () => {
    expect(matchIcons(['mdiAccount', 'mdiHome', 'mdiAccountBox'], 'COUNT')).toEqual(['mdiAccount', 'mdiAccountBox'])
  })
})
