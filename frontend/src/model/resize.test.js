import { describe, expect, it } from 'vitest'
import { HANDLES, handleCursor, handlePoint, resizeTo, startResize } from './resize.js'
import { boundingBox, rotatePoint } from './boxes.js'

describe('handle cursors follow the rotation', () => {
  it.each([
    [0, 'nw n ne e se s sw w'],
    [30, 'n ne e se s sw w nw'],
    [90, 'ne e se s sw w nw n'],
    [-45, 'w nw n ne e se s sw'],
    [22.9, 'nw n ne e se s sw w'],
    [23, 'n ne e se s sw w nw'],
    [337, 'w nw n ne e se s sw'],
    [338, 'nw n ne e se s sw w'],
    [720 + 90, 'ne e se s sw w nw n'],
  ])('at %s°', (rotate, expected) => {
    expect(HANDLES.map((h) => handleCursor(h, rotate).replace('-resize', '')).join(' ')).toBe(expected)
  })
})

const OPPOSITE = { lt: 'rb', rb: 'lt', rt: 'lb', lb: 'rt', t: 'b', b: 't', l: 'r', r: 'l' }
// Outward pull per handle in the frame's own axes; edges get a sideways
// component that must not count.
const PULL = {
  lt: [-20, -10],
  t: [7, -10],
  rt: [20, -10],
  r: [20, 9],
  rb: [20, 10],
  b: [-7, 10],
  lb: [-20, 10],
  l: [-20, -9],
}

const near = (a, b) => Math.hypot(a.x - b.x, a.y - b.y)

describe('resizing by a handle', () => {
  const cases = [0, 30, 90].flatMap((rotate) => HANDLES.map((h) => [h, rotate]))
  it.each(cases)('%s at %s° keeps the opposite point on screen', (handle, rotate) => {
    const box = { left: 100, top: 80, width: 120, height: 60, rotate }
    const grip = startResize(box, handle)
    const pull = rotatePoint({ x: PULL[handle][0], y: PULL[handle][1] }, { x: 0, y: 0 }, rotate)
    const m = { x: grip.p.x + pull.x, y: grip.p.y + pull.y }
    const next = { ...box, ...resizeTo(grip, m) }
    expect(near(handlePoint(next, OPPOSITE[handle]), grip.q)).toBeLessThan(1.5)
    const [dx, dy] = PULL[handle]
    const grows = { x: handle.includes('l') || handle.includes('r'), y: handle.includes('t') || handle.includes('b') }
    expect(next.width).toBe(grows.x ? 120 + Math.abs(dx) : 120)
    expect(next.height).toBe(grows.y ? 60 + Math.abs(dy) : 60)
    if (handle.length === 2) expect(near(handlePoint(next, handle), m)).toBeLessThan(1.5)
  })

  it('gives plain values on an unturned frame', () => {
    const box = { left: 100, top: 80, width: 120, height: 60, rotate: 0 }
    expect(resizeTo(startResize(box, 'rb'), { x: 240, y: 150 })).toEqual({ left: 100, top: 80, width: 140, height: 70 })
    expect(resizeTo(startResize(box, 'lt'), { x: 80, y: 70 })).toEqual({ left: 80, top: 70, width: 140, height: 70 })
    expect(resizeTo(startResize(box, 't'), { x: 500, y: 50 })).toEqual({ left: 100, top: 50, width: 120, height: 90 })
  })

  it('refuses a corner dragged past the opposite corner', () => {
    const box = { left: 100, top: 80, width: 120, height: 60, rotate: 30 }
    const grip = startResize(box, 'rb')
    expect(resizeTo(grip, grip.q)).toBeNull()
    expect(resizeTo(grip, { x: grip.q.x - 30, y: grip.q.y + 30 })).toBeNull()
  })
})

describe('drawn boxes', () => {
  it.each([
    [0, { left: 0, top: 0, width: 100, height: 20 }],
    [90, { left: 40, top: -40, width: 20, height: 100 }],
    [180, { left: 0, top: 0, width: 100, height: 20 }],
    [30, { left: 1.7, top: -23.66, width: 96.6, height: 67.32 }],
  ])('at %s° a 100 × 20 frame covers %o', (rotate, expected) => {
    const b = boundingBox({ left: 0, top: 0, width: 100, height: 20, rotate })
    for (const k of Object.keys(expected)) expect(b[k]).toBeCloseTo(expected[k], 1)
  })
})
