import { describe, expect, it } from 'vitest'
import { iconBindingsAfterDrop, labelBindingsAfterDrop, tableBindingsAfterDrop } from './bindings.js'

const drop = (sheet, field) => ({ type: 'data', sheet_key: sheet, field_key: field })
const b = (sheetkey, fieldkey) => ({ sheetkey, fieldkey })

describe('field drops', () => {
  it('a label takes the dropped field as its only binding', () => {
    expect(labelBindingsAfterDrop([b('S', 'a')], drop('T', 'x'))).toEqual([b('T', 'x')])
  })
  it('an icon ignores fields of another sheet once bound', () => {
    expect(iconBindingsAfterDrop([b('S', 'a')], drop('T', 'x'))).toBeNull()
    expect(iconBindingsAfterDrop([b('S', 'a')], drop('S', 'x'))).toEqual([b('S', 'x')])
    expect(iconBindingsAfterDrop([], drop('T', 'x'))).toEqual([b('T', 'x')])
  })
  it.each([
    ['appends a new field', [b('S', 'a')], drop('S', 'c'), [b('S', 'a'), b('S', 'c')]],
    ['moves a repeated field to the end', [b('S', 'a'), b('S', 'c')], drop('S', 'a'), [b('S', 'c'), b('S', 'a')]],
    ['starts over for another sheet', [b('S', 'a')], drop('T', 'x'), [b('T', 'x')]],
  ])('a table %s', (_, list, payload, expected) => {
    expect(tableBindingsAfterDrop(list, payload)).toEqual(expected)
  })
})
