import { parseExpressionAt } from 'acorn'

const UNSAFE = /[<>/\u2028\u2029]/g
const ESCAPES = {
  '<': '\\u003C',
  '>': '\\u003E',
  '/': '\\u002F',
  '\u2028': '\\u2028',
  '\u2029': '\\u2029',
}

function quote(text) {
  return JSON.stringify(text).replace(UNSAFE, (c) => ESCAPES[c])
}

function parses(src) {
  try {
    parseExpressionAt(src, 0, { ecmaVersion: 'latest' })
    return true
  } catch {
    return false
  }
}

// A method written in shorthand ("f(a) {…}") is not an expression on its own.
function functionSource(fn) {
  const src = Function.prototype.toString.call(fn)
  if (parses(`(${src})`)) return src
  const isAsync = /^async\s/.test(src)
  return `${isAsync ? 'async ' : ''}function${src.slice(src.indexOf('('))}`
}

function write(value, out) {
  if (value === undefined) return out.push('undefined')
  if (value === null) return out.push('null')
  switch (typeof value) {
    case 'function':
      // Sources go out as they are: escaping "<", ">" or "/" inside code
      // would break comparisons, arrows and division.
      return out.push(functionSource(value))
    case 'number':
      if (Number.isNaN(value)) return out.push('NaN')
      if (!Number.isFinite(value)) return out.push(value > 0 ? 'Infinity' : '-Infinity')
      return out.push(String(value))
    case 'boolean':
      return out.push(String(value))
    case 'string':
      return out.push(quote(value))
    case 'object':
      break
    default:
      throw new TypeError(`cannot write a ${typeof value}`)
  }
  if (typeof value.toJSON === 'function') return write(value.toJSON(), out)
  if (Array.isArray(value)) {
    out.push('[')
    value.forEach((item, i) => {
      if (i) out.push(',')
      write(item, out)
    })
    return out.push(']')
  }
  out.push('{')
  let first = true
  for (const key of Object.keys(value)) {
    if (!first) out.push(',')
    first = false
    out.push(quote(key), ':')
    write(value[key], out)
  }
  return out.push('}')
}

// JSON extended with function sources, undefined and Infinity.
export function writeDocument(value) {
  const out = []
  write(value, out)
  return out.join('')
}
