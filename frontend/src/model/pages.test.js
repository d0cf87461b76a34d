import { describe, expect, it } from 'vitest'
import { deletePage, findComponent, insertPageAfter, movePage } from './pages.js'
import { newPage } from './records.js'

const pages = (...ids) => ids.map((id) => newPage(id))
const ids = (views) => views.map((p) => p.id)

describe('page strip operations', () => {
  it('deleting the only page leaves one empty page with its identity', () => {
    const [only] = pages('a')
    only.components.push({ id: 'c' })
    only.componet_ids.push('c')
    const { views, current } = deletePage([only], 0, 0)
    expect(views).toHaveLength(1)
    expect(views[0]).toMatchObject({ id: 'a', components: [], componet_ids: [] })
    expect(current).toBe(0)
  })
  it.each([
    ['current page goes, previous becomes current', 2, 2, ['a', 'b', 'd'], 1],
    ['first current page goes, first stays current', 0, 0, ['b', 'c', 'd'], 0],
    ['a page before the current one goes', 0, 2, ['b', 'c', 'd'], 1],
    ['a page after the current one goes', 3, 1, ['a', 'b', 'c'], 1],
  ])('delete: %s', (_, index, cur, expected, expectedCur) => {
    const r = deletePage(pages('a', 'b', 'c', 'd'), index, cur)
    expect(ids(r.views)).toEqual(expected)
    expect(r.current).toBe(expectedCur)
  })
  it('inserts after a page and selects the new one', () => {
    const r = insertPageAfter(pages('a', 'b'), 0, newPage('n'))
    expect(ids(r.views)).toEqual(['a', 'n', 'b'])
    expect(r.current).toBe(1)
  })
  it.each([
    [0, 2, ['b', 'a', 'c', 'd']],
    [3, 1, ['a', 'd', 'b', 'c']],
  ])('moves page %i to %i', (from, to, expected) => {
    expect(ids(movePage(pages('a', 'b', 'c', 'd'), from, to))).toEqual(expected)
  })
  it('finds group members', () => {
    const tree = [{ id: 'g', components: [{ id: 'm', components: [] }] }]
    expect(findComponent(tree, 'm')).toBe(tree[0].components[0])
    expect(findComponent(tree, 'x')).toBeNull()
  })
})
