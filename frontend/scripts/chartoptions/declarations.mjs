// Walks the charting library's option declarations with the TypeScript
// checker and lists every option path below a member together with the kinds
// of value it takes. Paths are dotted; array items share their array's path
// (as "data.name"), and free keys become one placeholder level.
import ts from 'typescript'

// Members the library keeps for itself rather than for the user.
const INTERNAL_MEMBERS = new Set(['mainType'])
// Object types that are colour values, not records to walk into.
const COLOUR_OBJECTS = new Set([
  'LinearGradientObject',
  'RadialGradientObject',
  'PatternObject',
  'ImagePatternObject',
  'SVGPatternObject',
])
const MAX_DEPTH = 7
const PRIMITIVE = ts.TypeFlags.StringLike | ts.TypeFlags.NumberLike | ts.TypeFlags.BooleanLike

// Parses a declaration file (and whatever it imports) and returns its exports.
export function loadDeclarations(file) {
  const program = ts.createProgram([file], {
    noEmit: true,
    skipLibCheck: true,
    types: [],
    lib: ['lib.es2020.d.ts'],
  })
  const checker = program.getTypeChecker()
  // Types of the language's own library (Date, HTMLElement) are values, not option records.
  const isLibraryType = (type) =>
    Boolean(type.symbol?.declarations?.some((d) => program.isSourceFileDefaultLibrary(d.getSourceFile())))
  const source = program.getSourceFile(file)
  if (!source) throw new Error(`cannot read ${file}`)
  const moduleSymbol = checker.getSymbolAtLocation(source)
  const exported = new Map()
  for (const symbol of moduleSymbol ? checker.getExportsOfModule(moduleSymbol) : []) {
    const target = symbol.flags & ts.SymbolFlags.Alias ? checker.getAliasedSymbol(symbol) : symbol
    exported.set(symbol.name, checker.getDeclaredTypeOfSymbol(target))
  }
  return { checker, exported, isLibraryType }
}

// The type an exported interface or alias names; throws when it is missing.
export function exportedType(declarations, name) {
  const type = declarations.exported.get(name)
  if (!type) throw new Error(`the declarations export no ${name}`)
  return type
}

// The type of a member of a record type (its declared type, undefined removed).
export function memberType(declarations, type, name) {
  const property = declarations.checker.getPropertyOfType(type, name)
  if (!property) throw new Error(`no member ${name}`)
  return declarations.checker.getNonNullableType(declarations.checker.getTypeOfSymbol(property))
}

// Lists the paths below a member's record types, parents before children:
// [{path, name, kinds, itemKinds, literals}]; kinds are "number", "string",
// "literal", "boolean", "flag" (a lone true or false), "color", "array",
// "record", "function" and "any"; itemKinds are the kinds of array items.
export function walkOption(declarations, types) {
  const walker = new Walker(declarations)
  walker.walkRecords('', [].concat(types), 0, [])
  return [...walker.entries.values()]
}

class Walker {
  constructor(declarations) {
    this.checker = declarations.checker
    this.isLibraryType = declarations.isLibraryType
    this.entries = new Map()
  }

  // Visits the members of one or more record types at a path.
  walkRecords(prefix, records, depth, stack) {
    if (depth >= MAX_DEPTH) return
    const members = new Map()
    const free = []
    for (const record of records) {
      if (stack.includes(identity(record))) continue
      for (const property of this.checker.getPropertiesOfType(record)) {
        if (INTERNAL_MEMBERS.has(property.name) || property.name.startsWith('$') || property.name.startsWith('__'))
          continue
        const type = this.checker.getTypeOfSymbol(property)
        if (!members.has(property.name)) members.set(property.name, [])
        members.get(property.name).push(type)
      }
      const index = this.checker.getIndexInfoOfType(record, ts.IndexKind.String)
      if (index) free.push(index.type)
    }
    const nextStack = stack.concat(records.map(identity))
    for (const [name, types] of members) this.visit(join(prefix, name), name, types, depth + 1, nextStack)
    // A record of free keys ("rich": style name -> text style) gets one placeholder level.
    if (free.length && !members.size) {
      const parent = prefix.split('.').pop()
      const placeholder = parent === 'rich' ? '<style_name>' : '<name>'
      this.visit(join(prefix, placeholder), placeholder, free, depth + 1, nextStack)
    }
  }

  visit(path, name, types, depth, stack) {
    const { records, ...shape } = describeTypes(this.checker, this.isLibraryType, types)
    if ((!shape.kinds.size && !records.length) || isEventHandler(name, shape)) return
    this.entries.set(path, { path, name, ...shape })
    if (records.length) this.walkRecords(path, records, depth, stack)
  }
}

// Sorts the constituents of the types a member may hold into value kinds.
function describeTypes(checker, isLibraryType, types) {
  const shape = { kinds: new Set(), literals: [], itemKinds: new Set(), records: [] }
  for (const type of types) addType(checker, isLibraryType, shape, type, false)
  for (const kinds of [shape.kinds, shape.itemKinds]) {
    if (kinds.has('boolean:true') && kinds.has('boolean:false')) kinds.add('boolean')
    else if (kinds.has('boolean:true') || kinds.has('boolean:false')) kinds.add('flag')
    kinds.delete('boolean:true')
    kinds.delete('boolean:false')
  }
  return shape
}

function addType(checker, isLibraryType, shape, type, inArray) {
  for (const part of flattenUnion(type)) {
    const kinds = inArray ? shape.itemKinds : shape.kinds
    const flags = part.flags
    if (flags & (ts.TypeFlags.Undefined | ts.TypeFlags.Null | ts.TypeFlags.Void | ts.TypeFlags.Never)) continue
    // `string & {}` and branded lists are their primitive or list, not records of its methods.
    const plain =
      part.isIntersection() &&
      part.types.find((t) => t.flags & PRIMITIVE || checker.isArrayType(t) || checker.isTupleType(t))
    if (plain) {
      addType(checker, isLibraryType, shape, plain, inArray)
      continue
    }
    if (flags & (ts.TypeFlags.Any | ts.TypeFlags.Unknown)) kinds.add('any')
    else if (part.isStringLiteral()) {
      kinds.add('literal')
      if (!inArray && !shape.literals.includes(part.value)) shape.literals.push(part.value)
    } else if (flags & ts.TypeFlags.StringLike) kinds.add('string')
    else if (flags & ts.TypeFlags.NumberLike) kinds.add('number')
    // `boolean` is `true | false`; a lone `false` beside a number only switches it off.
    else if (flags & ts.TypeFlags.BooleanLike) kinds.add(`boolean:${part.intrinsicName}`)
    else if (isColourObject(part)) kinds.add('color')
    else if (checker.isTupleType(part)) {
      if (inArray) {
        kinds.add('array')
        continue
      }
      shape.kinds.add('array')
      for (const item of checker.getTypeArguments(part)) addType(checker, isLibraryType, shape, item, true)
    } else if (checker.isArrayType(part)) {
      if (inArray) {
        kinds.add('array')
        continue
      }
      shape.kinds.add('array')
      addType(checker, isLibraryType, shape, checker.getTypeArguments(part)[0], true)
    } else if (part.getCallSignatures().length && !checker.getPropertiesOfType(part).length) kinds.add('function')
    else if (flags & ts.TypeFlags.Object || flags & ts.TypeFlags.Intersection) {
      if (isLibraryType(part) || part.symbol?.flags & ts.SymbolFlags.Class) {
        kinds.add('any')
        continue
      }
      // Records inside arrays are walked at the array's own path.
      if (!shape.records.includes(part)) shape.records.push(part)
      kinds.add('record')
    } else kinds.add('any')
  }
}

function isColourObject(type) {
  return Boolean(type.symbol && COLOUR_OBJECTS.has(type.symbol.name))
}

// Graphic elements declare their DOM-style event callbacks among the options.
function isEventHandler(name, shape) {
  return /^on[a-z]+$/.test(name) && shape.kinds.size === 1 && shape.kinds.has('function')
}

// Generic instances of one declaration count as one record for cycle checks.
function identity(record) {
  return record.aliasSymbol ?? record.symbol ?? record
}

function flattenUnion(type) {
  return type.isUnion() ? type.types.flatMap(flattenUnion) : [type]
}

// The record types a member holds, whether alone or as a list.
export function recordParts(declarations, type) {
  const { checker } = declarations
  return flattenUnion(type)
    .map((t) => (checker.isArrayType(t) ? checker.getTypeArguments(t)[0] : t))
    .flatMap(flattenUnion)
    .filter((t) => t.flags & (ts.TypeFlags.Object | ts.TypeFlags.Intersection))
}

function join(prefix, name) {
  return prefix ? `${prefix}.${name}` : name
}
