// Function values travel inside files that people exchange, and a compiled
// function runs in the page beside the bridge. A source is compiled only when
// it passes the deny list and a syntax tree check: it may use its own
// parameters and locals and a few harmless globals, nothing else.
import { parseExpressionAt } from 'acorn'

export const DENIED_WORDS = [
  'document',
  'fetch',
  'XMLHttpRequest',
  'WebSocket',
  'navigator',
  'window',
  'screen',
  'location',
  'localStorage',
  'sessionStorage',
  'process',
  'exec',
  'eval',
  'new Function',
]

const SAFE_GLOBALS = new Set([
  'Math',
  'Number',
  'String',
  'Boolean',
  'JSON',
  'parseInt',
  'parseFloat',
  'isNaN',
  'isFinite',
  'undefined',
  'NaN',
  'Infinity',
])

// Names that lead from any value to code or to the callers' frames; every
// "__" name too (__proto__, __lookupGetter__, …).
const FORBIDDEN_NAMES = new Set(['constructor', 'prototype', 'caller', 'callee'])

const FORBIDDEN_NODES = new Set([
  'ThisExpression',
  'Super',
  'NewExpression',
  'ImportExpression',
  'MetaProperty',
  'ClassExpression',
  'ClassDeclaration',
  'WithStatement',
  'YieldExpression',
  'AwaitExpression',
])

class Rejected extends Error {}

function reject(why) {
  throw new Rejected(why)
}

function patternNames(node, names = []) {
  switch (node.type) {
    case 'Identifier':
      names.push(node.name)
      break
    case 'ObjectPattern':
      for (const p of node.properties) patternNames(p.type === 'RestElement' ? p.argument : p.value, names)
      break
    case 'ArrayPattern':
      for (const e of node.elements) if (e) patternNames(e, names)
      break
    case 'RestElement':
      patternNames(node.argument, names)
      break
    case 'AssignmentPattern':
      patternNames(node.left, names)
      break
  }
  return names
}

const isFunction = (n) =>
  n.type === 'FunctionExpression' || n.type === 'ArrowFunctionExpression' || n.type === 'FunctionDeclaration'

// `var` names of a function body, not descending into nested functions.
function hoistedVars(node, names = []) {
  if (!node || typeof node.type !== 'string') return names
  if (node.type === 'VariableDeclaration' && node.kind === 'var') {
    for (const d of node.declarations) patternNames(d.id, names)
  }
  for (const key of Object.keys(node)) {
    const child = node[key]
    if (Array.isArray(child)) {
      for (const c of child) if (c && typeof c.type === 'string' && !isFunction(c)) hoistedVars(c, names)
    } else if (child && typeof child.type === 'string' && !isFunction(child)) hoistedVars(child, names)
  }
  return names
}

// let, const and function declarations made directly in a statement list.
function lexicalNames(statements) {
  const names = []
  for (const s of statements) {
    if (s.type === 'VariableDeclaration' && s.kind !== 'var') {
      for (const d of s.declarations) patternNames(d.id, names)
    } else if (s.type === 'FunctionDeclaration') names.push(s.id.name)
  }
  return names
}

class Scope {
  constructor(parent, names) {
    this.parent = parent
    this.names = new Set(names)
  }
  has(name) {
    return this.names.has(name) || (this.parent ? this.parent.has(name) : false)
  }
}

function checkName(name) {
  if (FORBIDDEN_NAMES.has(name) || name.startsWith('__')) reject(`uses ${name}`)
}

function checkKey(prop) {
  if (prop.computed) {
    if (prop.key.type !== 'Literal') reject('computed key')
    checkName(String(prop.key.value))
  } else checkName(prop.key.type === 'Identifier' ? prop.key.name : String(prop.key.value))
}

// Patterns bind names; only their defaults and keys need checking.
function checkPattern(node, scope) {
  switch (node.type) {
    case 'ObjectPattern':
      for (const p of node.properties) {
        if (p.type === 'RestElement') checkPattern(p.argument, scope)
        else {
          checkKey(p)
          checkPattern(p.value, scope)
        }
      }
      break
    case 'ArrayPattern':
      for (const e of node.elements) if (e) checkPattern(e, scope)
      break
    case 'RestElement':
      checkPattern(node.argument, scope)
      break
    case 'AssignmentPattern':
      checkPattern(node.left, scope)
      check(node.right, scope)
      break
    case 'MemberExpression':
      check(node, scope)
      break
  }
}

// The shared globals stay as they are for the rest of the page.
function checkWritable(target, scope) {
  let root = target
  while (root.type === 'MemberExpression') root = root.object
  if (root.type === 'Identifier' && !scope.has(root.name)) reject(`writes ${root.name}`)
}

function checkFunction(node, scope) {
  const names = node.params.flatMap((p) => patternNames(p))
  if (node.type === 'FunctionExpression' && node.id) names.push(node.id.name)
  if (node.body.type === 'BlockStatement') names.push(...hoistedVars(node.body), ...lexicalNames(node.body.body))
  const inner = new Scope(scope, names)
  for (const p of node.params) checkPattern(p, inner)
  if (node.body.type === 'BlockStatement') for (const s of node.body.body) check(s, inner)
  else check(node.body, inner)
}

function check(node, scope) {
  if (!node) return
  if (FORBIDDEN_NODES.has(node.type)) reject(node.type)
  switch (node.type) {
    case 'Identifier':
      checkName(node.name)
      if (!scope.has(node.name) && !SAFE_GLOBALS.has(node.name)) reject(`free name ${node.name}`)
      return
    case 'FunctionExpression':
    case 'ArrowFunctionExpression':
      return checkFunction(node, scope)
    case 'FunctionDeclaration':
      return checkFunction(node, scope)
    case 'BlockStatement':
    case 'StaticBlock': {
      const inner = new Scope(scope, lexicalNames(node.body))
      for (const s of node.body) check(s, inner)
      return
    }
    case 'SwitchStatement': {
      check(node.discriminant, scope)
      const inner = new Scope(scope, lexicalNames(node.cases.flatMap((c) => c.consequent)))
      for (const c of node.cases) {
        check(c.test, inner)
        for (const s of c.consequent) check(s, inner)
      }
      return
    }
    case 'ForStatement':
    case 'ForInStatement':
    case 'ForOfStatement': {
      const head = node.type === 'ForStatement' ? node.init : node.left
      const names = head && head.type === 'VariableDeclaration' && head.kind !== 'var' ? lexicalNames([head]) : []
      const inner = new Scope(scope, names)
      for (const key of ['init', 'test', 'update', 'left', 'right', 'body']) if (node[key]) check(node[key], inner)
      return
    }
    case 'CatchClause': {
      const inner = new Scope(scope, node.param ? patternNames(node.param) : [])
      if (node.param) checkPattern(node.param, inner)
      return check(node.body, inner)
    }
    case 'VariableDeclarator':
      checkPattern(node.id, scope)
      return check(node.init, scope)
    case 'MemberExpression':
      check(node.object, scope)
      if (node.computed) {
        if (node.property.type !== 'Literal') reject('computed member')
        checkName(String(node.property.value))
      } else checkName(node.property.name)
      return
    case 'Property':
      if (node.type === 'Property' && node.kind !== 'init') reject('accessor')
      checkKey(node)
      return check(node.value, scope)
    case 'AssignmentExpression':
      checkWritable(node.left, scope)
      if (node.left.type === 'Identifier') check(node.left, scope)
      else checkPattern(node.left, scope)
      return check(node.right, scope)
    case 'UpdateExpression':
      checkWritable(node.argument, scope)
      return check(node.argument, scope)
    case 'UnaryExpression':
      if (node.operator === 'delete') checkWritable(node.argument, scope)
      return check(node.argument, scope)
    case 'LabeledStatement':
      return check(node.body, scope)
    case 'BreakStatement':
    case 'ContinueStatement':
      return
  }
  for (const key of Object.keys(node)) {
    if (key === 'type' || key === 'start' || key === 'end' || key === 'loc') continue
    const child = node[key]
    if (Array.isArray(child)) {
      for (const c of child) if (c && typeof c.type === 'string') check(c, scope)
    } else if (child && typeof child.type === 'string') check(child, scope)
  }
}

export function containsDeniedWord(source) {
  return DENIED_WORDS.some((w) => source.includes(w))
}

// Whether a function expression's syntax tree stays within the allowed set.
export function isSafeFunctionNode(node) {
  try {
    checkFunction(node, null)
    return true
  } catch (e) {
    if (e instanceof Rejected) return false
    throw e
  }
}

function parseFunction(source) {
  const node = parseExpressionAt(source, 0, { ecmaVersion: 'latest' })
  if (node.end !== source.trimEnd().length) return null
  return node.type === 'FunctionExpression' || node.type === 'ArrowFunctionExpression' ? node : null
}

// The compiled function, or null when the source must stay text.
export function compileSafeFunction(source) {
  if (containsDeniedWord(source)) return null
  let node
  try {
    node = parseFunction(source)
  } catch {
    return null
  }
  if (!node || node.async || node.generator || !isSafeFunctionNode(node)) return null
  try {
    return new Function(`"use strict"; return (${source})`)()
  } catch {
    return null
  }
}
