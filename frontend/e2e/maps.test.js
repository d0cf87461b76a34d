// KML import and the notices from the page, through the generated wrappers
// of the real program in browser mode. (The update check needs a service
// and runs in the C++ suite against a local one: nothing here leaves
// 127.0.0.1.)
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { appendFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { startProgram, startBrowser } from './support.js'

let program
let browser
let page

before(async () => {
  program = await startProgram()
  browser = await startBrowser()
  page = await browser.newPage()
  await page.goto(program.url)
  await page.waitForFunction(() => window.dalvero && window.dalvero.App && window.dalvero.App.ReadKmlFile)
})

after(async () => {
  await browser?.close()
  await program?.stop()
})

test('ReadKmlFile gives the points of a folder in order with the shared style, or the error of a cancel', async () => {
  const kml = join(program.dir, 'two.kml')
  writeFileSync(
    kml,
    `<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
  <Style id="red"><LineStyle><color>ff0000ff</color></LineStyle></Style>
  <Folder><name>Stops</name>
    <Placemark><name>First</name><styleUrl>#red</styleUrl><Point><coordinates>116.1,39.1</coordinates></Point></Placemark>
    <Placemark><name>Second</name><styleUrl>#red</styleUrl><Point><coordinates>116.2,39.2</coordinates></Point></Placemark>
  </Folder>
</Document></kml>`,
  )
  appendFileSync(program.answers, `${kml}\n`)
  const read = await page.evaluate(() => window.dalvero.App.ReadKmlFile('view', 'component'))
  assert.deepEqual(read, {
    Points: [
      { name: 'First', CoordString: '116.1,39.1', Color: 'ff0000ff', Fill: '' },
      { name: 'Second', CoordString: '116.2,39.2', Color: 'ff0000ff', Fill: '' },
    ],
    LineStrings: null,
    LinearRings: null,
    Error: '',
  })

  appendFileSync(program.answers, '\n')
  const cancelled = await page.evaluate(() => window.dalvero.App.ReadKmlFile('view', 'component'))
  assert.notEqual(cancelled.Error, '')
  assert.equal(cancelled.Points, null)
  assert.equal(cancelled.LineStrings, null)
  assert.equal(cancelled.LinearRings, null)
})

test('ReadLicense lists the libraries of both ends', async () => {
  const notices = await page.evaluate(() => window.dalvero.App.ReadLicense())
  for (const name of ['SQLite', 'OpenSSL', 'Vue', 'ECharts', 'Vuetify', 'Expat'])
    assert.match(notices, new RegExp(name))
})
