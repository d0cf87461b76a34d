// The generator on a small declaration fixture, and the defaults reader on
// the installed library. Run: node --test scripts/chartoptions/test/
import assert from 'node:assert/strict'
import { join, dirname } from 'node:path'
import { fileURLToPath } from 'node:url'
import { test } from 'node:test'
import { exportedType, loadDeclarations, memberType, recordParts, walkOption } from '../declarations.mjs'
import { defaultText, openDefaultsReader } from '../defaults.mjs'
import { COMPONENT_DOCUMENTS, SERIES_DOCUMENTS } from '../documents.mjs'
import { buildDocument } from '../writer.mjs'

const fixture = join(dirname(fileURLToPath(import.meta.url)), 'fixtures', 'options.d.ts')
const declarations = loadDeclarations(fixture)
const options = exportedType(declarations, 'EChartsOption')
const documentOf = (member, merged = {}) =>
  buildDocument(walkOption(declarations, recordParts(declarations, memberType(declarations, options, member))), merged)

const axis = documentOf('xAxis', {
  axisLabel: { rotate: 0, position: 'top' },
  zorbleFactor: 3,
  center: [10, 15],
  name: null,
})
const series = documentOf('series', { smooth: false, itemStyle: { opacity: 1 } })

test('value kinds become editing hints', () => {
  const cases = [
    // document, path, expected uiControl
    [axis, 'axisLabel.rotate', { type: 'number', default: '0' }],
    [axis, 'axisLabel.position', { type: 'enum', default: 'top', options: 'top,inside,outside' }],
    [axis, 'axisLabel.show', { type: 'boolean' }],
    [axis, 'axisLabel.color', { type: 'color' }],
    [axis, 'axisLabel.rich.<style_name>.color', { type: 'color' }],
    [axis, 'axisLabel.rich.<style_name>.fontSize', { type: 'number' }],
    [axis, 'axisLabel.fontWeight', { type: 'text' }],
    [axis, 'axisLabel.formatter', { type: 'text' }],
    [axis, 'center', { type: 'vector', default: '10,15', dims: 'x,y' }],
    [axis, 'offset', { type: 'percentvector', dims: 'x,y' }],
    [axis, 'labels', { type: 'text' }], // a list of texts is no list of sizes
    [axis, 'name', { type: 'text', default: 'null' }],
    [axis, 'data.textStyle.color', { type: 'color' }],
    [series, 'smooth', { type: 'boolean', default: 'false' }],
    [series, 'progressive', { type: 'number' }],
    [series, 'symbol', { type: 'text' }],
    [series, 'itemStyle.borderColor', { type: 'color' }],
    [series, 'itemStyle.opacity', { type: 'number', default: '1', min: '0', max: '1', step: '0.01' }],
    [series, 'renderItem', { type: 'text' }],
    [series, 'createdAt', { type: 'text' }],
  ]
  for (const [document, path, control] of cases) assert.deepEqual(document[path]?.uiControl, control, path)
  const types = axis.type.uiControl
  assert.equal(types.type, 'enum')
  assert.deepEqual(types.options.split(',').sort(), ['category', 'log', 'value'])
})

test('records, unions and lists are walked into; values and cycles are not', () => {
  for (const path of ['axisLabel', 'axisLabel.rich', 'axisLabel.rich.<style_name>', 'data.textStyle']) {
    assert.ok(axis[path], path)
    assert.equal(axis[path].uiControl, undefined, `${path} is a group`)
  }
  // A list of records is both typed as a whole (text) and walked into.
  assert.deepEqual(series.data.uiControl, { type: 'text' })
  // Members of both axis kinds and of the shared part are all present.
  for (const path of ['type', 'min', 'data', 'data.value', 'name', 'zorbleFactor']) assert.ok(axis[path], path)
  assert.ok(series['data.children'])
  const unwanted = [
    'axisLabel.color.colorStops', // gradients are colours, not records
    'symbol.charAt', // `string & {}` is text, not the methods of String
    'createdAt.getTime',
    'data.children.children', // a tree's nodes hold nodes: walked once
    'onclick',
    'mainType',
  ]
  for (const path of unwanted) assert.equal(Object.hasOwn({ ...axis, ...series }, path), false, path)
})

test('every entry has a description with its meaning, kind, choices and default', () => {
  for (const [path, entry] of Object.entries({ ...axis, ...series }))
    assert.match(entry.desc, /^<p>.+<\/p><p>类型：.+<\/p>$/, path)
  const rotate = axis['axisLabel.rotate'].desc
  for (const part of ['旋转角度', '坐标轴刻度标签', '数值', '<code>0</code>'])
    assert.ok(rotate.includes(part), `${part} in ${rotate}`)
  assert.ok(axis['axisLabel.position'].desc.includes('<code>inside</code>'))
  assert.ok(axis['axisLabel.formatter'].desc.includes('回调函数'))
  // A name the glossary lacks keeps its path, kind and default; placeholders are escaped.
  const unknown = axis.zorbleFactor.desc
  for (const part of ['<code>zorbleFactor</code>', '数值', '<code>3</code>'])
    assert.ok(unknown.includes(part), `${part} in ${unknown}`)
  assert.ok(axis['axisLabel.rich.<style_name>'].desc.includes('自定义富文本样式名'))
  assert.ok(!axis['axisLabel.rich.<style_name>.color'].desc.includes('<style_name>'))
})

test('defaults are read as the documents write them', () => {
  const merged = {
    a: { b: 12, list: [10, 15], none: null, items: [{ c: 1 }], inner: { d: 'x' } },
    name: 'series\u00000',
  }
  const cases = [
    ['a.b', '12'],
    ['a.list', '10,15'],
    ['a.none', 'null'],
    ['a.inner', undefined],
    ['a.items', undefined],
    ['a.items.c', undefined],
    ['a.missing', undefined],
    ['name', undefined], // the library's generated names are not defaults
  ]
  for (const [path, expected] of cases) assert.equal(defaultText(merged, path), expected, path)
})

test("the library builds each document's chart without a page and reports its own defaults only", () => {
  const reader = openDefaultsReader()
  const byName = (list, name) => list.find((d) => d.name === name)
  const xAxis = reader.read(byName(COMPONENT_DOCUMENTS, 'xAxis'), 'component')
  assert.equal(defaultText(xAxis, 'axisLabel.rotate'), '0')
  assert.equal(defaultText(xAxis, 'axisLine.lineStyle.type'), 'solid')
  assert.equal(defaultText(reader.read(byName(SERIES_DOCUMENTS, 'line'), 'series'), 'smooth'), 'false')
  // The map the setup names is ours, not the library's default.
  assert.equal(defaultText(reader.read(byName(COMPONENT_DOCUMENTS, 'geo'), 'component'), 'map'), undefined)
  const piecewise = reader.read(byName(COMPONENT_DOCUMENTS, 'piecewise'), 'component')
  assert.equal(defaultText(piecewise, 'type'), 'piecewise')
  for (const document of [...COMPONENT_DOCUMENTS, ...SERIES_DOCUMENTS]) {
    const kind = SERIES_DOCUMENTS.includes(document) ? 'series' : 'component'
    assert.ok(Object.keys(reader.read(document, kind)).length > 0 || document.name === 'graphic', document.name)
  }
})
