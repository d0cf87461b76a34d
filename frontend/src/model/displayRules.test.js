import { describe, expect, it } from 'vitest'
import { fitPage, passwordChangeProblem, playedPage, pushedChange, steppedPage } from './displayRules.js'

const pages = (n, hidden = []) => Array.from({ length: n }, (_, i) => ({ id: `p${i}`, visible: !hidden.includes(i) }))

describe('fitting', () => {
  it.each([
    ['wide canvas in a square', [1000, 1000, 1920, 1080], { width: 1000, height: 562.5, scale: 52.083333333333336 }],
    ['tall canvas', [1000, 500, 1080, 1920], { width: 281.25, height: 500 }],
    ['same ratio', [960, 540, 1920, 1080], { width: 960, height: 540, scale: 50 }],
    ['no area', [0, 700, 1920, 1080], { width: 0, height: 0, scale: 0 }],
  ])('%s', (_, args, expected) => {
    expect(fitPage(...args)).toMatchObject(expected)
  })
})

describe('page changes', () => {
  it('keys stop at both ends and skip hidden pages', () => {
    const views = pages(4, [1])
    expect(steppedPage(views, 0, -1)).toBe(0)
    expect(steppedPage(views, 0, 1)).toBe(2)
    expect(steppedPage(views, 3, 1)).toBe(3)
    expect(steppedPage(views, 2, -1)).toBe(0)
  })
  it('loop wraps, random never repeats the shown page, one page stops the timer', () => {
    expect(playedPage(pages(3), 2, 'loop')).toBe(0)
    expect(playedPage(pages(3), 1, 'manual')).toBe(1)
    expect(playedPage(pages(1), 0, 'loop')).toBeNull()
    let index = 0
    const seen = []
    for (const r of [0, 0.99, 0.5, 0.2]) {
      index = playedPage(pages(2), index, 'random', () => r)
      seen.push(index)
    }
    expect(seen).toEqual([1, 0, 1, 0])
  })
})

describe('password change', () => {
  const form = (old, next, confirm, ticked) => ({ old, next, confirm, ticked })
  it.each([
    [form('x', 'a', 'b', true), '新密码和确认新密码不一致'],
    [form('wrong', 'a', 'b', false), '新密码和确认新密码不一致'],
    [form('', '', '', true), '密码都为空'],
    [form('wrong', 'a', 'a', true), '旧密码无效'],
    [form('old', 'a', 'a', false), '请选择确认修改密码才能修改！'],
    [form('old', 'a', 'a', true), null],
  ])('%o gives %s', (f, problem) => {
    expect(passwordChangeProblem(f, 'old')).toBe(problem)
  })
})

describe('pushed content', () => {
  const label = (id, styleFlag) => ({ id, component: 'KaLabel', innerStyle: { text: 'old', styleFlag } })
  const views = [
    { components: [label('a', true)] },
    {
      components: [
        label('b', false),
        { id: 'i', component: 'KaSVGIcon', innerStyle: { color: 'white', styleFlag: true } },
      ],
    },
  ]
  it.each([
    [
      { key: 'qova', data: '["new"]' },
      { pageIndex: 0, id: 'a', key: 'text', value: 'new' },
    ],
    [
      { key: 'qovi', data: '["red"]' },
      { pageIndex: 1, id: 'i', key: 'color', value: 'red' },
    ],
    [{ key: 'qovb', data: '["new"]' }, { ignored: 'not remotely updated' }],
    [{ key: 'qova', data: '1' }, { ignored: 'short data' }],
    [{ key: 'qova', data: undefined }, { ignored: 'short data' }],
    [{ key: 'qovz', data: '["x"]' }, { ignored: 'no such component' }],
  ])('%o', (payload, change) => {
    expect(pushedChange(views, payload)).toEqual(change)
  })
  it('bad data is an error, not a change', () => {
    expect(pushedChange(views, { key: 'qova', data: '[oops' }).error).toMatch(/^qova: /)
    expect(pushedChange(views, { key: 'qova', data: '{}' }).error).toMatch(/not a list/)
  })
})
