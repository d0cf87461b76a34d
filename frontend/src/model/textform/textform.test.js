import { describe, expect, it } from 'vitest'
import { writeDocument } from './write.js'
import { readDocument } from './read.js'
import { compileSafeFunction } from './safeFunction.js'
import { optionValueFromText } from './optionValue.js'
import { readProject } from '../document.js'

describe('text form', () => {
  it('round-trips functions, undefined, Infinity and unsafe characters', () => {
    const doc = {
      chartStyle: undefined,
      max: Infinity,
      min: -Infinity,
      text: '</script> a\u2028b\u2029',
      nested: [1, 'x', null, true, { f: (p) => p * 2 }],
      formatter: function (p) {
        return p.value + '%'
      },
      method(a) {
        return a < 2
      },
    }
    const text = writeDocument(doc)
    expect(text).toContain('"chartStyle":undefined')
    expect(text).toContain('"max":Infinity')
    expect(text).toContain('"\\u003C\\u002Fscript\\u003E a\\u2028b\\u2029"')
    expect(text).not.toMatch(/[\u2028\u2029]/)
    const back = readDocument(text)
    expect(Object.hasOwn(back, 'chartStyle')).toBe(true)
    expect(back.chartStyle).toBeUndefined()
    expect(back).toMatchObject({ max: Infinity, min: -Infinity, text: doc.text })
    expect(back.nested[4].f(3)).toBe(6)
    expect(back.formatter({ value: 5 })).toBe('5%')
    expect(back.method(1)).toBe(true)
  })

  it('reads plain JSON and rejects anything that is not data', () => {
    expect(readDocument(' {"a":[1,2.5e3,"x"],"b":{}} ')).toEqual({ a: [1, 2500, 'x'], b: {} })
    for (const bad of ['{"a": alert(1)}', '{"a": x}', '[1,,2]', '{"a":1} foo()', '{["k"]: 1}', '{"a": `t`}']) {
      expect(() => readDocument(bad), bad).toThrow(SyntaxError)
    }
  })

  it('keeps "__proto__" as a plain member', () => {
    const v = readDocument('{"__proto__":{"polluted":true}}')
    expect(Object.getPrototypeOf(v)).toBe(Object.prototype)
    expect(v.polluted).toBeUndefined()
    expect(Object.keys(v)).toEqual(['__proto__'])
  })
})

describe('function compilation', () => {
  it('compiles plain formatters', () => {
    expect(compileSafeFunction('function (p) { return p.value + "%" }')({ value: 7 })).toBe('7%')
    const f = compileSafeFunction(
      '(ps) => { let s = ""; for (const { name } of ps) { s += name + Math.round(1.4) } return s }',
    )
    expect(f([{ name: 'a' }, { name: 'b' }])).toBe('a1b1')
    expect(compileSafeFunction('p => p["value"] * 2')({ value: 2 })).toBe(4)
  })

  it.each([
    ['deny-listed word', 'function (p) { return window.x }'],
    ['deny-listed word in a string', 'function (p) { return "document" }'],
    ['this', 'function (p) { return this.constructor }'],
    ['globalThis', 'function (p) { return globalThis.alert(p) }'],
    ['free name', 'function (p) { return top }'],
    ['computed key', 'function (p) { return []["con"+"structor"] }'],
    ['variable index', 'function (p, k) { return p[k] }'],
    ['constructor chain', 'function (p) { return [].constructor.constructor("return top")() }'],
    ['literal constructor key', 'p => p["constructor"]'],
    ['escaped constructor', 'p => p.\\u0063onstructor'],
    ['destructured constructor', 'p => { const { constructor: c } = p; return c }'],
    ['prototype', 'p => String.prototype'],
    ['getter lookup', 'p => p.__lookupGetter__("x")'],
    ['caller', 'p => p.f.caller'],
    ['new', 'p => new Date()'],
    ['import', 'p => import("x")'],
    ['block-local name used outside', 'p => { { let top = 1 } return top }'],
    ['inner function local used outside', 'p => { (function () { var top }); return top }'],
    ['global write', 'p => { Math.max = p }'],
    ['implicit global', 'p => { x = 1 }'],
    ['arguments', 'function (p) { return arguments }'],
    ['not a function', '1 + 1'],
    ['trailing code', 'p => p; alert(1)'],
  ])('keeps as text: %s', (_, src) => {
    expect(compileSafeFunction(src)).toBeNull()
  })

  it('the reader keeps unsafe functions as their source text', () => {
    const src = 'function (p) { return [].constructor.constructor("return top")() }'
    const doc = readDocument(`{"f":${src},"g":function (p) { return window.name }}`)
    expect(doc.f).toBe(src)
    expect(doc.g).toBe('function (p) { return window.name }')
  })
})

describe('typed option values', () => {
  it.each([
    ["{a: 'x', b: 2}", { a: 'x', b: 2 }],
    ['[1, 2]', [1, 2]],
    ['12', 12],
    ['red', 'red'],
    ['12:30', '12:30'],
    ['function (p) { return location.href }', 'function (p) { return location.href }'],
  ])('%s', (text, value) => {
    expect(optionValueFromText(text)).toEqual(value)
  })
  it('compiles function texts', () => {
    expect(optionValueFromText('(v) => v + 1')(1)).toBe(2)
  })
})

describe('project documents', () => {
  const project = (views) => writeDocument({ canvas: { scale: 50 }, kaViews: views, kaBaiduMapKey: 'k', kaShow: true })
  it('loads canvas, pages and key, clears thumbnails, and swaps in the KML renderer', () => {
    const views = [
      {
        id: 'p',
        shot: 'blob:1',
        components: [
          {
            components: [],
            chartStyle: {
              style: { bmap: {}, series: [{ type: 'custom', renderItem: 'function () { return window }' }] },
            },
          },
        ],
      },
    ]
    const loaded = readProject(project(views))
    expect(loaded.canvas).toMatchObject({ scale: 50, width: 1920 })
    expect(loaded.kaBaiduMapKey).toBe('k')
    expect(loaded.kaViews[0].shot).toBe('')
    expect(typeof loaded.kaViews[0].components[0].chartStyle.style.series[0].renderItem).toBe('function')
    expect(loaded).not.toHaveProperty('kaShow')
  })
  it('rejects text that is not a project', () => {
    expect(() => readProject('{"a":1}')).toThrow()
    expect(() => readProject('nonsense')).toThrow()
  })
})
