import { describe, expect, it } from 'vitest'
import { ALIGNMENTS, aligned } from './align.js'
import { freedMember, grouped, ungrouped } from './grouping.js'
import { pastedCopies } from './clipboard.js'
import { bandSelection, pressedSelection } from './selection.js'
import { boundingBox, centreOf } from './boxes.js'
import { createComponent } from './types.js'

function comp(id, left, top, width, height, rotate = 0, type = 'KaLabel') {
  const c = createComponent(type, { id })
  Object.assign(c.style, { left, top, width, height, rotate })
  return c
}

describe('alignment', () => {
  // A 100 × 20 frame turned 90° draws narrower than its frame, a 20 × 100
  // one wider: both must meet the line with what they draw.
  const page = () => [
    comp('F', 50, 0, 100, 20),
    comp('W', 300, 40, 100, 20, 90),
    comp('T', 400, 90, 20, 100, 90),
    comp('S', 10, 10, 60, 30, 30),
  ]
  const ids = ['F', 'W', 'T', 'S']

  it.each(Object.keys(ALIGNMENTS))('%s puts every drawn box on the first one’s line', (how) => {
    const { edge, size, share } = ALIGNMENTS[how]
    const line = page()[0].style[edge]
    const styles = aligned(page(), ids, how)
    for (const id of ids) {
      const b = boundingBox(styles[id])
      expect(b[edge] + b[size] * share).toBeCloseTo(line, 6)
    }
    const other = edge === 'left' ? 'top' : 'left'
    expect(ids.map((id) => styles[id][other])).toEqual(page().map((c) => c.style[other]))
  })

  it('a first component at 0 moves the others to 0', () => {
    const styles = aligned([comp('A', 0, 0, 10, 10), comp('B', 70, 5, 10, 10)], ['A', 'B'], 'left')
    expect(styles.B.left).toBe(0)
  })
})

// Where a leaf component is drawn: centre, size and rotation on screen.
function drawnLeaves(components) {
  return components
    .flatMap((c) => (c.component === 'KaGroup' ? c.components.map((m) => freedMember(m, c)) : [c]))
    .map((c) => {
      const centre = centreOf(c.style)
      return {
        id: c.id,
        x: centre.x,
        y: centre.y,
        w: c.style.width,
        h: c.style.height,
        r: ((c.style.rotate % 360) + 360) % 360,
      }
    })
    .sort((a, b) => a.id.localeCompare(b.id))
}

function expectSameDrawing(before, after) {
  expect(after.map((d) => d.id)).toEqual(before.map((d) => d.id))
  after.forEach((d, i) => {
    for (const k of ['x', 'y', 'w', 'h', 'r']) expect(d[k]).toBeCloseTo(before[i][k], 6)
  })
}

describe('grouping', () => {
  const newGroup = () => createComponent('KaGroup', { id: 'G' })

  it('takes exactly the selected components, in selection order, boxed by their drawn boxes', () => {
    const page = [
      comp('A', 0, 0, 100, 20),
      comp('B', 500, 500, 10, 10),
      comp('C', 200, 100, 40, 40, 45),
      comp('D', 0, 300, 10, 10),
    ]
    const next = grouped(page, ['C', 'A'], newGroup())
    expect(next.map((c) => c.id)).toEqual(['B', 'D', 'G'])
    const g = next[2]
    expect(g.components.map((m) => m.id)).toEqual(['C', 'A'])
    const side = 40 * Math.SQRT2
    expect(g.style.left).toBeCloseTo(0)
    expect(g.style.top).toBeCloseTo(0)
    expect(g.style.width).toBeCloseTo(220 + side / 2)
    expect(g.style.height).toBeCloseTo(120 + side / 2)
    expect(g.components[1].groupStyle).toMatchObject({ left: 0, top: 0 })
    expect(g.components[1].groupStyle.width).toBeCloseTo((100 / g.style.width) * 100)
  })

  it('group and ungroup leave every member where it is drawn, through a turned group', () => {
    const page = [comp('A', 0, 0, 100, 20), comp('B', 160, 60, 50, 30, 30), comp('C', 40, 200, 80, 40, 300)]
    const inner = grouped(page, ['B', 'C'], newGroup())
    const turned = inner.map((c) => (c.id === 'G' ? { ...c, style: { ...c.style, rotate: 45 } } : c))
    const start = drawnLeaves(turned)

    const outer = grouped(turned, ['G', 'A'], { ...newGroup(), id: 'H' })
    expect(outer.map((c) => c.id)).toEqual(['H'])
    expect(outer[0].components.map((m) => m.id)).toEqual(['B', 'C', 'A'])
    expectSameDrawing(start, drawnLeaves(outer))

    const back = ungrouped(outer, 'H')
    expect(back.map((c) => c.id)).toEqual(['B', 'C', 'A'])
    expectSameDrawing(start, drawnLeaves(back))
    expect(back[0].style.rotate).toBeCloseTo(75)
    expect(back[1].style.rotate).toBeCloseTo(345)
  })

  it('ungrouping something that is not a group changes nothing', () => {
    const page = [comp('A', 0, 0, 10, 10)]
    expect(ungrouped(page, 'A')).toBe(page)
  })
})

describe('clipboard', () => {
  it('pastes at the point and 10 px steps, new ids on top only', () => {
    const group = grouped(
      [comp('A', 0, 0, 10, 10), comp('B', 20, 0, 10, 10)],
      ['A', 'B'],
      createComponent('KaGroup', { id: 'G' }),
    )[0]
    const clip = [comp('X', 1, 2, 10, 10), comp('Y', 3, 4, 10, 10), group]
    let n = 0
    const copies = pastedCopies(clip, { x: 40, y: 60 }, () => `new${n++}`)
    expect(copies.map((c) => [c.id, c.style.left, c.style.top])).toEqual([
      ['new0', 40, 60],
      ['new1', 50, 70],
      ['new2', 60, 80],
    ])
    expect(copies[2].components.map((m) => m.id)).toEqual(['A', 'B'])
    copies[2].components[0].style.left = 999
    expect(clip[2].components[0].style.left).toBe(0)
    expect(clip[0].style.left).toBe(1)
  })
})

describe('selection', () => {
  it.each([
    ['a plain press selects only it', ['A'], 'B', false, ['B']],
    ['with several selected the set stays and gains it', ['A', 'B'], 'C', false, ['A', 'B', 'C']],
    ['with several selected a selected one keeps the set', ['A', 'B'], 'A', false, ['A', 'B']],
    ['Ctrl adds', ['A'], 'B', true, ['A', 'B']],
    ['Ctrl removes', ['A', 'B'], 'A', true, ['B']],
  ])('%s', (_, ids, id, ctrl, expected) => {
    expect(pressedSelection(ids, id, ctrl)).toEqual(expected)
  })

  it('the band takes components whose drawn box is wholly inside, either way it is drawn', () => {
    const page = [comp('in', 10, 10, 50, 20), comp('turned', 100, 10, 80, 10, 90), comp('partly', 150, 150, 100, 20)]
    // The turned frame fits inside 0..200 × 0..60 but draws from y = -20.
    expect(bandSelection(page, { x: 0, y: 0 }, { x: 200, y: 60 })).toEqual(['in'])
    expect(bandSelection(page, { x: 200, y: 80 }, { x: 0, y: -30 })).toEqual(['in', 'turned'])
  })
})
