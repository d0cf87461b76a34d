import { describe, expect, it } from 'vitest'
import { isTypingTarget, keyCommand } from './keymap.js'
import { layerOrder, restacked } from './layers.js'
import { boxLine, neighbourGaps, snapBox } from './snapping.js'
import { snappedResize, startResize } from './resize.js'
import { distributed } from './distribute.js'
import { fitZoom, wheelZoom, zoomedPlacement } from './zoom.js'
import { boundingBox } from './boxes.js'
import { createComponent } from './types.js'

function comp(id, left, top, width, height, extra = {}) {
  const c = createComponent('KaLabel', { id })
  Object.assign(c.style, { left, top, width, height, ...extra })
  return c
}

describe('keyboard map', () => {
  const key = (k, mods = {}) => ({ key: k, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods })
  it.each([
    [key('Delete'), 'deleteSelected', undefined],
    [key('Backspace'), 'deleteSelected', undefined],
    [key('z', { ctrlKey: true }), 'undo', undefined],
    [key('Z', { ctrlKey: true, shiftKey: true }), 'redo', undefined],
    [key('y', { ctrlKey: true }), 'redo', undefined],
    [key('c', { metaKey: true }), 'copy', undefined],
    [key('V', { ctrlKey: true }), 'paste', undefined],
    [key('d', { ctrlKey: true }), 'duplicate', undefined],
    [key('a', { ctrlKey: true }), 'selectAll', undefined],
    [key('ArrowLeft'), 'nudge', { dx: -1, dy: 0 }],
    [key('ArrowDown', { shiftKey: true }), 'nudge', { dx: 0, dy: 10 }],
    [key('g', { ctrlKey: true }), 'group', undefined],
    [key('G', { ctrlKey: true, shiftKey: true }), 'ungroup', undefined],
    [key('s', { ctrlKey: true }), 'saveProject', undefined],
    [key('S', { ctrlKey: true, shiftKey: true }), 'saveProject', { askPath: true }],
    [key('n', { ctrlKey: true }), 'newProject', undefined],
    [key('Escape'), 'clearSelection', undefined],
    [key('F11'), 'toggleWindowFullscreen', undefined],
  ])('%o runs %s', (e, action, payload) => {
    expect(keyCommand(e)).toEqual({ action, payload })
  })

  it.each([
    ['a plain letter', key('a')],
    ['Ctrl with Alt', key('z', { ctrlKey: true, altKey: true })],
    ['Delete with Ctrl', key('Delete', { ctrlKey: true })],
  ])('%s runs nothing', (_, e) => expect(keyCommand(e)).toBeNull())

  it('leaves every key but F11 to a focused field', () => {
    for (const e of [key('Backspace'), key('z', { ctrlKey: true }), key('ArrowLeft'), key('a', { ctrlKey: true })]) {
      expect(keyCommand(e, true)).toBeNull()
    }
    expect(keyCommand(key('F11'), true).action).toBe('toggleWindowFullscreen')
  })

  it.each([
    [{ tagName: 'INPUT', type: 'text' }, true],
    [{ tagName: 'INPUT', type: 'number' }, true],
    [{ tagName: 'INPUT', type: 'checkbox' }, false],
    [{ tagName: 'TEXTAREA' }, true],
    [{ tagName: 'DIV', isContentEditable: true }, true],
    [{ tagName: 'BUTTON' }, false],
    [null, false],
  ])('typing target %o: %s', (el, typing) => expect(isTypingTarget(el)).toBe(typing))
})

describe('layers', () => {
  const page = () => [comp('A', 0, 0, 1, 1, { zIndex: 0 }), comp('B', 0, 0, 1, 1, { zIndex: 5 }), comp('C', 0, 0, 1, 1)]
  it('lists the top first, equal values by page order', () => {
    expect(layerOrder(page()).map((c) => c.id)).toEqual(['B', 'C', 'A'])
  })
  it.each([
    ['A to the top', 'A', 0, ['A', 'B', 'C'], { A: 2, B: 1, C: 0 }],
    ['B to the bottom', 'B', 2, ['C', 'A', 'B'], { B: 0, C: 2, A: 1 }],
    ['C past the end', 'C', 9, ['B', 'A', 'C'], { B: 2, A: 1, C: 0 }],
  ])('%s renumbers every layer', (_, id, to, order, z) => {
    const changes = restacked(page(), id, to)
    const after = page().map((c) => {
      c.style.zIndex = changes[c.id] ?? c.style.zIndex
      return c
    })
    expect(layerOrder(after).map((c) => c.id)).toEqual(order)
    expect(Object.fromEntries(after.map((c) => [c.id, c.style.zIndex]))).toEqual(z)
  })
  it('a drop in place of itself on a numbered stack changes nothing', () => {
    const numbered = [comp('A', 0, 0, 1, 1, { zIndex: 0 }), comp('B', 0, 0, 1, 1, { zIndex: 1 })]
    expect(restacked(numbered, 'A', 1)).toBeNull()
    expect(restacked(numbered, 'missing', 0)).toBeNull()
  })
})

describe('snapping', () => {
  const page = { width: 600, height: 400 }
  const other = { left: 200, top: 100, width: 100, height: 50 }
  it.each([
    ['left edge to a neighbour’s right', { left: 303, top: 300, width: 40, height: 20 }, 0, [-3, 0]],
    ['right edge to a neighbour’s left', { left: 156, top: 300, width: 40, height: 20 }, 0, [4, 0]],
    ['centre to a neighbour’s centre', { left: 232, top: 10, width: 40, height: 20 }, 0, [-2, 0]],
    ['top to the neighbour’s bottom', { left: 450, top: 154, width: 40, height: 20 }, 0, [0, -4]],
    ['to the page edges', { left: 3, top: -4, width: 40, height: 20 }, 0, [-3, 4]],
    ['to the page centre lines', { left: 278, top: 192, width: 40, height: 20 }, 0, [2, -2]],
    ['not beyond 5 pixels', { left: 306, top: 300, width: 40, height: 20 }, 0, [0, 0]],
    ['the nearer of two lines', { left: 198, top: 330, width: 100, height: 20 }, 0, [2, 0]],
  ])('%s', (_, box, __, [dx, dy]) => {
    const r = snapBox(box, [other], page)
    expect([r.dx, r.dy]).toEqual([dx, dy])
  })

  it('draws a guide over both boxes where lines meet', () => {
    const r = snapBox({ left: 303, top: 300, width: 40, height: 20 }, [other], page)
    expect(r.guides).toContainEqual({ axis: 'x', at: 300, from: 100, to: 320 })
  })

  it('a turned frame snaps by its drawn box', () => {
    // 100 × 20 turned 90° draws 20 wide around x = 150: from 140 to 160.
    const drawn = boundingBox({ left: 100, top: 300, width: 100, height: 20, rotate: 90 })
    const r = snapBox(drawn, [{ left: 163, top: 0, width: 10, height: 10 }], page)
    expect(r.dx).toBeCloseTo(3)
  })

  // A resize moves the handle from where it sits by `by`; `lines` names
  // lines of the drawn box by axis and share (x0 left, x1 right, y1 bottom…)
  // and where they end up: snapped lines on their target, lines the handle
  // does not move in place.
  const resizeTargets = [
    other,
    { left: 250, top: 310, width: 113, height: 10 },
    { left: 490, top: 380, width: 5, height: 5 },
  ]
  const frame = (left, top, width, height, rotate = 0) => ({ left, top, width, height, rotate })
  it.each([
    ['right handle to a neighbour’s left', frame(100, 300, 97, 20), 'r', [1, 3], { x1: 200, x0: 100, y1: 320 }],
    ['left handle', frame(303, 300, 40, 20), 'l', [-1, 0], { x0: 300, x1: 343 }],
    ['a corner on both axes', frame(100, 100, 97, 47), 'rb', [0, 0], { x1: 200, y1: 150, x0: 100 }],
    [
      'turned 90°: the bottom handle moves the drawn left',
      frame(380, 290, 40, 60, 90),
      'b',
      [-5, 0],
      { x0: 363, x1: 430 },
    ],
    ['turned 30°: a corner by its drawn box', frame(400, 250, 80, 40, 30), 'rb', [4, 0], { x1: 490, y1: 310 }],
    ['turned 45°: a side handle by its drawn box', frame(100, 250, 60, 60, 45), 'b', [0, 4], { y1: 320 }],
  ])('resize: %s', (_, start, handle, [bx, by], lines) => {
    const grip = startResize(start, handle)
    const r = snappedResize(grip, { x: grip.p.x + bx, y: grip.p.y + by }, resizeTargets, page)
    const drawn = boundingBox({ ...r.frame, rotate: start.rotate })
    for (const [line, at] of Object.entries(lines))
      expect(boxLine(drawn, line[0], Number(line[1]))).toBeCloseTo(at, -0.3)
    const [first, at] = Object.entries(lines)[0]
    expect(r.guides).toContainEqual(expect.objectContaining({ axis: first[0], at }))
  })

  it('measures the gaps to the nearest facing neighbours', () => {
    const box = { left: 100, top: 100, width: 50, height: 50 }
    const gaps = neighbourGaps(box, [
      { left: 0, top: 110, width: 40, height: 10 },
      { left: 60, top: 120, width: 20, height: 10 },
      { left: 200, top: 300, width: 10, height: 10 },
      { left: 110, top: 170, width: 10, height: 10 },
    ])
    expect(gaps).toEqual([
      { axis: 'x', from: 80, to: 100, at: 125, distance: 20 },
      { axis: 'y', from: 150, to: 170, at: 115, distance: 20 },
    ])
  })
})

describe('distribute', () => {
  it('spaces drawn boxes equally between the outermost two, in position order', () => {
    const page = [comp('A', 0, 0, 10, 10), comp('C', 100, 0, 20, 10), comp('B', 30, 5, 30, 10), comp('D', 50, 0, 5, 5)]
    const styles = distributed(page, ['C', 'A', 'B'], 'horizontal')
    // Span 0..120 holds 60 of widths: gaps of 30.
    expect([styles.A.left, styles.B.left, styles.C.left]).toEqual([0, 40, 100])
    expect(styles.B.top).toBe(5)
    expect(styles.D).toBeUndefined()
  })
  it('moves a turned frame by its drawn box, vertically too', () => {
    const page = [comp('A', 0, 0, 10, 10), comp('T', 0, 50, 40, 10, { rotate: 90 }), comp('Z', 0, 200, 10, 10)]
    const styles = distributed(page, ['A', 'T', 'Z'], 'vertical')
    // Span 0..210 holds 60 of drawn heights: gaps of 75; T draws 40 high.
    expect(boundingBox(styles.T).top).toBeCloseTo(85)
    expect(styles.T.top).toBeCloseTo(100)
  })
  it('needs three', () => {
    expect(distributed([comp('A', 0, 0, 1, 1), comp('B', 5, 0, 1, 1)], ['A', 'B'], 'horizontal')).toEqual({})
  })
})

describe('zoom', () => {
  it.each([
    [{ width: 1920, height: 1080 }, { width: 960, height: 1000 }, 50],
    [{ width: 1920, height: 1080 }, { width: 5000, height: 5000 }, 100],
    [{ width: 1920, height: 1080 }, { width: 100, height: 100 }, 30],
    [{ width: 1000, height: 2000 }, { width: 900, height: 900 }, 45],
  ])('page %o fits %o at %i', (canvas, viewport, z) => expect(fitZoom(canvas, viewport)).toBe(z))
  it.each([
    [50, -100, 55],
    [50, 100, 45],
    [98, -1, 100],
    [32, 3, 30],
    [50, 0, 50],
  ])('wheel from %i by %i gives %i', (from, delta, to) => expect(wheelZoom(from, delta)).toBe(to))
  // The frame still laid out at the old zoom, scaled about its centre and
  // moved, covers the box its record now holds.
  it.each([
    [{ left: 40, top: 20, width: 100, height: 50 }, 30, 35],
    [{ left: 0, top: 0, width: 10, height: 10 }, 60, 30],
    [{ left: 300, top: 90, width: 12, height: 400 }, 100, 30],
    [{ left: 5, top: 5, width: 20, height: 20 }, 50, 50],
  ])('a frame of %o drawn at %i is shown where zoom %i puts it', (box, drawnAt, shownAt) => {
    const { scale, dx, dy } = zoomedPlacement(box, drawnAt, shownAt)
    const r = drawnAt / shownAt
    const drawn = { left: box.left * r, top: box.top * r, width: box.width * r, height: box.height * r }
    const cx = drawn.left + drawn.width / 2
    const cy = drawn.top + drawn.height / 2
    const shown = (x, y) => [cx + (x - cx) * scale + dx, cy + (y - cy) * scale + dy]
    const [left, top] = shown(drawn.left, drawn.top)
    const [right, bottom] = shown(drawn.left + drawn.width, drawn.top + drawn.height)
    for (const [got, want] of [
      [left, box.left],
      [top, box.top],
      [right, box.left + box.width],
      [bottom, box.top + box.height],
    ])
      expect(got).toBeCloseTo(want, 9)
  })
})
