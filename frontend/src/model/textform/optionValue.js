// Turns what the user typed for a chart property into the stored value.
import { compileSafeFunction } from './safeFunction.js'

const FUNCTION_TEXT = /function\s+[A-Za-z0-9_$]*\s*\([^)]*\)\s*\{|\([^)]*\)\s*=>/

export function looksLikeFunction(text) {
  return FUNCTION_TEXT.test(text)
}

// Loose object text ({a: 'x'}) to JSON.
function rewrite(text) {
  return text.replace(/["']?([A-Za-z0-9_]+)["']?\s*:/g, '"$1": ').replace(/'/g, '"')
}

// A function when it compiles safely, parsed JSON when the loose form
// parses, otherwise the text as typed (never a half-rewritten version).
export function optionValueFromText(text) {
  if (looksLikeFunction(text)) return compileSafeFunction(text) ?? text
  try {
    return JSON.parse(rewrite(text))
  } catch {
    return text
  }
}
