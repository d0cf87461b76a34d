import { describe, expect, it, vi } from 'vitest'
import { createDrawTracker } from './drawTracker.js'

describe('draw tracker', () => {
  it('waits for every token, counts a repeated call once, and gives up at the limit', async () => {
    vi.useFakeTimers()
    const t = createDrawTracker()
    expect(await t.whenDrawn(3000)).toBe(true)

    const chart = t.drawing()
    const image = t.drawing()
    let settled = null
    t.whenDrawn(3000).then((v) => (settled = v))
    await vi.advanceTimersByTimeAsync(0)
    chart()
    chart()
    await vi.advanceTimersByTimeAsync(0)
    expect([settled, t.pending()]).toEqual([null, 1])
    image()
    await vi.advanceTimersByTimeAsync(0)
    expect(settled).toBe(true)

    t.drawing()
    const late = t.whenDrawn(3000)
    await vi.advanceTimersByTimeAsync(3000)
    expect(await late).toBe(false)
    vi.useRealTimers()
  })
})
