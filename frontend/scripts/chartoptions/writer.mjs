// Turns walked entries into reference documents and writes them.
import { mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { controlType, uiControl } from './controls.mjs'
import { describe } from './describe.mjs'
import { defaultText } from './defaults.mjs'

// entries: from walkOption; merged: the library's merged option (or {}).
export function buildDocument(entries, merged) {
  const document = {}
  for (const entry of entries) {
    const type = controlType(entry)
    const fallback = type === 'record' ? undefined : defaultText(merged, entry.path)
    const item = { desc: describe(entry, type, fallback) }
    const control = uiControl(entry, fallback)
    if (control) item.uiControl = control
    document[entry.path] = item
  }
  return document
}

// Writes name.json below folder; returns its size in bytes.
export function writeDocument(folder, name, document) {
  mkdirSync(folder, { recursive: true })
  const text = JSON.stringify(document)
  writeFileSync(join(folder, `${name}.json`), text)
  return Buffer.byteLength(text)
}
