// Generates the chart option reference documents from the installed charting
// library: node generate.mjs OUT_FOLDER writes OUT_FOLDER/*.json and
// OUT_FOLDER/series/*.json.
import { createRequire } from 'node:module'
import { join } from 'node:path'
import { exportedType, loadDeclarations, memberType, recordParts, walkOption } from './declarations.mjs'
import { openDefaultsReader } from './defaults.mjs'
import { BMAP_DOCUMENT, COMPONENT_DOCUMENTS, SERIES_DOCUMENTS } from './documents.mjs'
import { buildDocument, writeDocument } from './writer.mjs'

const out = process.argv[2]
if (!out) {
  console.error('usage: node generate.mjs OUT_FOLDER')
  process.exit(2)
}

const require = createRequire(import.meta.url)
const declarationFile = join(require.resolve('echarts/package.json'), '..', 'types', 'dist', 'shared.d.ts')
const declarations = loadDeclarations(declarationFile)
const options = exportedType(declarations, 'EChartsOption')
const seriesTypes = exportedType(declarations, 'RegisteredSeriesOption')
const defaults = openDefaultsReader()

const written = []
for (const document of COMPONENT_DOCUMENTS) {
  const records = document.declaration
    ? [exportedType(declarations, document.declaration)]
    : recordParts(declarations, memberType(declarations, options, document.member ?? document.name))
  written.push(emit(out, document, walkOption(declarations, records), 'component'))
}
for (const document of SERIES_DOCUMENTS) {
  const records = recordParts(declarations, memberType(declarations, seriesTypes, document.name))
  written.push(emit(join(out, 'series'), document, walkOption(declarations, records), 'series', 'series/'))
}
written.push({
  name: 'bmap',
  entries: Object.keys(BMAP_DOCUMENT).length,
  bytes: writeDocument(out, 'bmap', BMAP_DOCUMENT),
})

const bytes = written.reduce((sum, w) => sum + w.bytes, 0)
const entries = written.reduce((sum, w) => sum + w.entries, 0)
console.log(
  `chart option reference for library ${defaults.version}: ${written.length} documents, ${entries} entries, ${bytes} bytes`,
)

function emit(folder, document, entries, kind, prefix = '') {
  const merged = defaults.read(document, kind)
  const built = buildDocument(entries, merged)
  return { name: prefix + document.name, entries: entries.length, bytes: writeDocument(folder, document.name, built) }
}
