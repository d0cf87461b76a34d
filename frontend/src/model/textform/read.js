// Reads the document text form as data: the text is parsed, never run.
// Function literals become functions only through compileSafeFunction.
import { parseExpressionAt } from 'acorn'
import { compileSafeFunction } from './safeFunction.js'

const CONSTANTS = { undefined: undefined, Infinity: Infinity, NaN: NaN }

function fail(node, what) {
  throw new SyntaxError(`${what} at ${node.start}`)
}

function keyOf(prop) {
  if (prop.computed) fail(prop, 'computed key')
  if (prop.key.type === 'Identifier') return prop.key.name
  if (prop.key.type === 'Literal' && typeof prop.key.value !== 'object') return String(prop.key.value)
  return fail(prop, 'bad key')
}

function value(node, text) {
  switch (node.type) {
    case 'Literal':
      if (node.regex || typeof node.value === 'bigint') return fail(node, 'unsupported literal')
      return node.value
    case 'Identifier':
      if (Object.hasOwn(CONSTANTS, node.name)) return CONSTANTS[node.name]
      return fail(node, `unknown name ${node.name}`)
    case 'UnaryExpression': {
      if (node.operator !== '-' && node.operator !== '+') return fail(node, 'operator')
      const v = value(node.argument, text)
      if (typeof v !== 'number') return fail(node, 'sign on a non-number')
      return node.operator === '-' ? -v : v
    }
    case 'ArrayExpression':
      return node.elements.map((e) => (e ? value(e, text) : fail(node, 'hole')))
    case 'ObjectExpression': {
      const obj = {}
      for (const prop of node.properties) {
        if (prop.type !== 'Property' || prop.kind !== 'init') fail(prop, 'unsupported member')
        // defineProperty: a "__proto__" key stays an ordinary member.
        Object.defineProperty(obj, keyOf(prop), {
          value: value(prop.value, text),
          enumerable: true,
          writable: true,
          configurable: true,
        })
      }
      return obj
    }
    case 'FunctionExpression':
    case 'ArrowFunctionExpression': {
      const source = text.slice(node.start, node.end)
      return compileSafeFunction(source) ?? source
    }
    default:
      return fail(node, `unexpected ${node.type}`)
  }
}

export function readDocument(text) {
  const node = parseExpressionAt(text, 0, { ecmaVersion: 'latest' })
  if (text.slice(node.end).trim() !== '') fail(node, 'trailing text')
  return value(node, text)
}
