// Whole-document operations: the text of a project, loading one, a new
// project, and the display document of an export.
import { readDocument } from './textform/read.js'
import { writeDocument } from './textform/write.js'
import { attachKmlRenderers } from './kml.js'
import { defaultCanvas, defaultDesignerState } from './records.js'

// The designer state record as a project file holds it; the workspace's
// other state (dialogs, display side) is not part of it.
export function projectText(state) {
  const record = {}
  for (const key of Object.keys(defaultDesignerState())) record[key] = state[key]
  return writeDocument({ ...record, kaEditor: null, kaSnapshot: {} })
}

// Reads a project text; throws on text that is not a document, so the
// caller can leave the current document untouched.
export function readProject(text) {
  const data = readDocument(text)
  if (!data || typeof data !== 'object' || !Array.isArray(data.kaViews)) {
    throw new SyntaxError('not a project document')
  }
  const views = attachKmlRenderers(data.kaViews)
  for (const page of views) Object.assign(page, { shot: '', snapindex: -1 })
  return {
    canvas: { ...defaultCanvas(), ...data.canvas },
    kaViews: views,
    kaBaiduMapKey: typeof data.kaBaiduMapKey === 'string' ? data.kaBaiduMapKey : '',
  }
}

// A new project keeps the first page's identity and colours and nothing on it.
export function resetFirstPage(views) {
  const first = views[0]
  return [{ ...first, components: [], componet_ids: [], snapindex: -1 }]
}
