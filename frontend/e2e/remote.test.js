// The road from a workbook to a remote update, against the real program in
// browser mode: import into the editor store, a view code file round trip
// into the display store, then the LAN server with its login page, console
// and token endpoint, while a page of the program hears the events.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs'
import { createServer } from 'node:net'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { startProgram, startBrowser, bridgePost } from './support.js'
import { createComponent } from '../src/model/types.js'
import { newPage } from '../src/model/records.js'
import { componentsSnapshot, displayDocument, displayViews } from '../src/model/display.js'
import { writeDocument } from '../src/model/textform/write.js'

const here = dirname(fileURLToPath(import.meta.url))
const fixtures = join(here, 'fixtures')
const results = resolve(here, '../../test-results')

let program
let browser
let listener // a page of the program itself, collecting events
const sheets = {} // sheet name -> sheet key
let label
let image
let pageId
let snapshot // the components as the display page sends them
let consolePage // a browser on the LAN, on the console
let password
const surprises = [] // alerts nobody expected
let remote // { port, base }

before(async () => {
  mkdirSync(results, { recursive: true })
  program = await startProgram()
  browser = await startBrowser()
  listener = await browser.newPage()
  await listener.goto(program.url)
  await listener.waitForFunction(() => window.dalvero && window.dalvero.runtime)
})

after(async () => {
  if (remote) await call('StopRemoteWeb').catch(() => {})
  await browser?.close()
  await program?.stop()
})

async function call(name, ...args) {
  const { status, body } = await bridgePost(program, '/bridge/call', { name, args })
  assert.equal(status, 200, JSON.stringify(body))
  return body.result
}

const salesFields = ['Region', 'Amount', 'Share', 'Day']
const costFields = ['Item', 'Cost']

// Subscribes the program's page to an event; its payloads gather in window.heard[name].
async function listen(name) {
  await listener.evaluate((n) => {
    window.heard = window.heard || {}
    window.heard[n] = []
    window.dalvero.runtime.EventsOn(n, (value) => window.heard[n].push(value))
  }, name)
}

async function heard(name, count) {
  await listener.waitForFunction(([n, c]) => window.heard[n].length >= c, [name, count])
  return listener.evaluate((n) => window.heard[n], name)
}

function firstFreePort(from) {
  return new Promise((resolvePort) => {
    const server = createServer()
    server.once('error', () => resolvePort(firstFreePort(from + 1)))
    server.listen(from, '127.0.0.1', () => server.close(() => resolvePort(from)))
  })
}

test('a workbook import stops at the empty sheet and catalogues what came before it', async () => {
  assert.equal(
    await call('ImportDataToDB', join(fixtures, 'four_sheets.xlsx'), false),
    'Error:Blank 没有检测到可用标头',
  )

  const imports = await call('GetVOLUME', '')
  assert.equal(imports.Error, '')
  const priKeys = Object.keys(imports).filter((k) => k !== 'Error')
  assert.equal(priKeys.length, 2)
  for (const priKey of priKeys) {
    assert.match(priKey, /^e[0-9a-f-]{35}$/)
    assert.equal(imports[priKey], 'four_sheets')
    const { Error: error, ...sheet } = await call('GetVOLUME', priKey)
    assert.equal(error, '')
    assert.equal(Object.keys(sheet).length, 1)
    const [secKey, name] = Object.entries(sheet)[0]
    assert.match(secKey, /^e[0-9a-f-]{35}$/)
    sheets[name] = secKey
  }
  // Notes, behind the empty sheet, is not imported.
  assert.deepEqual(Object.keys(sheets).sort(), ['Costs', 'Sales'])

  assert.deepEqual(await call('GetVOLUME', sheets.Sales), {
    Error: '',
    Region: 'Region TEXT',
    Amount: 'Amount REAL',
    Share: 'Share TEXT',
    Day: 'Day TEXT',
  })
  assert.deepEqual(await call('GetVOLUME', sheets.Costs), { Error: '', Item: 'Item TEXT', Cost: 'Cost REAL' })

  // TEXT columns hold the cells as shown, REAL columns numbers, in sheet order.
  assert.deepEqual(await call('QueryBySheetAndField', sheets.Sales, salesFields, false), {
    error: '',
    data: [
      ['North', 1200.5, '50%', '2024-01-15'],
      ['South', 800, '25%', '2024-02-01'],
    ],
  })
  assert.deepEqual(await call('QueryBySheetAndField', sheets.Costs, ['Cost', 'Item'], false), {
    error: '',
    data: [
      [300, 'Rent'],
      [45.25, 'Power'],
    ],
  })
})

test('a view code file carries the sheets into the display store', async () => {
  const page = newPage()
  label = createComponent('KaLabel')
  label.innerStyle.styleFlag = true
  label.innerStyle.text = 'before'
  image = createComponent('KaImage')
  image.innerStyle.styleFlag = true
  page.components.push(label, image)
  pageId = page.id
  const views = displayViews([page])
  const path = join(program.dir, 'sales.QOVC')
  const info = JSON.stringify({ width: 1920, height: 1080, scale: 30, author: 'E2E', passwd: '' })
  assert.equal(
    await call('ReqestExportViewCode', path, writeDocument(displayDocument(views, '')), info, 's3cret'),
    '导出完成',
  )

  const wrong = await call('ReqestImportViewCode', path, 'wrong')
  assert.notEqual(wrong.Error, '')
  const opened = await call('ReqestImportViewCode', path, 's3cret')
  assert.equal(opened.Error, '')
  assert.equal(JSON.parse(opened.DocInfo).author, 'E2E')
  await call('SetupAppMode', '/display')

  const display = await call('QueryBySheetAndField', sheets.Sales, ['Region'], true)
  assert.deepEqual(display, { error: '', data: [['North'], ['South']] })
  snapshot = componentsSnapshot(views)
})

// The console and login page answer with alerts; each is taken once.
function nextAlert() {
  return new Promise((resolveAlert) =>
    consolePage.once('dialog', (dialog) => {
      resolveAlert(dialog.message())
      dialog.accept()
    }),
  )
}

function noteSurprise(dialog) {
  surprises.push(dialog.message())
  dialog.accept()
}

test('the server starts on the first free port; the login page refuses a wrong password and opens the console', async () => {
  const expected = await firstFreePort(50520)
  const started = await call('StartRemoteWeb', '127.0.0.1')
  const match = /^启动成功:(\d+)$/.exec(started)
  assert.ok(match, started)
  remote = { port: Number(match[1]), base: `http://127.0.0.1:${match[1]}` }
  assert.equal(remote.port, expected)
  assert.equal(await call('StatusRemoteWeb'), remote.port)

  await listen('UIEmitSheetData')
  await listen(`qov${label.id}`)
  await listen(`qov${image.id}`)

  consolePage = await browser.newPage({ viewport: { width: 1280, height: 800 } })
  await consolePage.goto(`${remote.base}/`)
  await consolePage.locator('#username').waitFor()
  await consolePage.screenshot({ path: join(results, 'remote-login.png') })

  password = await call('RequestGetRemotePasswd')
  await consolePage.fill('#username', 'qov')
  await consolePage.fill('#password', `${password}x`)
  const refused = nextAlert()
  await consolePage.click('button[type=submit]')
  assert.equal(await refused, 'Unauthorized')
  assert.equal(new URL(consolePage.url()).pathname, '/')

  await consolePage.fill('#password', password)
  await consolePage.click('button[type=submit]')
  await consolePage.waitForURL(`${remote.base}/QOV/templates/static/`)
})

test('the console replaces and appends sheet rows from uploaded workbooks while the program hears each', async () => {
  // Each import of one sheet is its own workbook row.
  await consolePage.getByRole('button', { name: '更新数据表格' }).click()
  const titles = consolePage.locator('.v-expansion-panel-title')
  await titles.nth(1).waitFor()
  assert.equal(await titles.count(), 2)
  for (const title of await titles.all()) {
    assert.match(await title.innerText(), /文件名称：four_sheets\s+表格数量：1/)
    await title.click()
  }
  const salesRow = consolePage.locator('.v-row', { hasText: sheets.Sales })
  await salesRow.getByText('Sales').waitFor()
  // A workbook of one sheet cannot be updated as a whole.
  const workbookButtons = consolePage.locator('.v-expansion-panel-text .font-weight-bold button')
  for (const button of await workbookButtons.all()) assert.equal(await button.isDisabled(), true)
  await consolePage.screenshot({ path: join(results, 'remote-console.png'), fullPage: true })

  const chooser = consolePage.waitForEvent('filechooser')
  await salesRow.getByRole('button', { name: '覆盖更新' }).click()
  let alert = nextAlert()
  await (await chooser).setFiles(join(fixtures, 'sales_update.xlsx'))
  assert.equal(await alert, 'ok')
  assert.deepEqual(await heard('UIEmitSheetData', 1), [{ [sheets.Sales]: 'Sales' }])
  assert.deepEqual(await call('QueryBySheetAndField', sheets.Sales, salesFields, true), {
    error: '',
    data: [
      ['West', 10, '10%', '2024-03-04'],
      ['East', 20.75, '100%', '2024-03-05'],
      ['Centre', 5, '0%', '2024-03-06'],
    ],
  })
  // The editor store keeps its own copy.
  assert.equal((await call('QueryBySheetAndField', sheets.Sales, ['Region'], false)).data.length, 2)

  // Appending from a workbook whose file name is not ASCII.
  const costsFile = join(program.dir, '成本 第2周.xlsx')
  copyFileSync(join(fixtures, 'costs_update.xlsx'), costsFile)
  const costsRow = consolePage.locator('.v-row', { hasText: sheets.Costs })
  const costsChooser = consolePage.waitForEvent('filechooser')
  await costsRow.getByRole('button', { name: '增量更新' }).click()
  alert = nextAlert()
  await (await costsChooser).setFiles(costsFile)
  assert.equal(await alert, 'ok')
  assert.deepEqual((await heard('UIEmitSheetData', 2))[1], { [sheets.Costs]: 'Costs' })
  assert.deepEqual((await call('QueryBySheetAndField', sheets.Costs, costFields, true)).data, [
    ['Rent', 300],
    ['Power', 45.25],
    ['Water', 12.5],
  ])
})

test('the console lists components once the display page sent them and pushes a text and an uploaded image', async () => {
  // None before the display page has sent them, and no alert about it.
  let posts = 0
  const countPost = (req) => req.url().endsWith('/qovpost') && posts++
  consolePage.on('dialog', noteSurprise)
  consolePage.on('request', countPost)
  const componentsAnswer = consolePage.waitForResponse((res) => res.url().endsWith('/qovpost'))
  await consolePage.getByRole('button', { name: '更新组件数据' }).click()
  assert.equal(await (await componentsAnswer).text(), '')
  await consolePage.evaluate(() => new Promise((r) => setTimeout(r, 200)))
  assert.deepEqual(surprises, [])
  assert.equal(posts, 1) // one press, one request
  assert.equal(await consolePage.locator('.v-expansion-panel').count(), 0)
  consolePage.off('dialog', noteSurprise)
  consolePage.off('request', countPost)

  // Once sent, the label is listed with its text and takes a new one.
  await listener.evaluate((text) => window.dalvero.runtime.EventsEmit('UIEmitComponentsData', text), snapshot)
  await consolePage.getByRole('button', { name: '更新组件数据' }).click()
  const panel = consolePage.locator('.v-expansion-panel', { hasText: `组件编号：${label.id}` })
  await panel.locator('.v-expansion-panel-title').click()
  assert.match(await panel.locator('.v-expansion-panel-title').innerText(), /before[\s\S]*组件类型：文本/)
  await panel.locator('input').fill('after')
  let alert = nextAlert()
  await panel.getByRole('button', { name: '确认修改' }).click()
  assert.equal(await alert, 'ok')
  assert.deepEqual(await heard(`qov${label.id}`, 1), [{ key: `qov${label.id}`, data: '["after"]', comtype: 'KaLabel' }])

  // An image takes an uploaded file, which the program then serves from the display store.
  const imagePanel = consolePage.locator('.v-expansion-panel', { hasText: `组件编号：${image.id}` })
  await imagePanel.locator('.v-expansion-panel-title').click()
  const imageChooser = consolePage.waitForEvent('filechooser')
  await imagePanel.getByRole('button', { name: '选择文件' }).click()
  await (await imageChooser).setFiles(join(fixtures, 'dot.png'))
  const mediaName = `${pageId}QOV${image.id}.dot.png`
  await imagePanel.getByText(mediaName).waitFor()
  alert = nextAlert()
  await imagePanel.getByRole('button', { name: '确认修改' }).click()
  assert.equal(await alert, 'ok')
  const [pushed] = await heard(`qov${image.id}`, 1)
  assert.equal(pushed.comtype, 'KaImage')
  const [reference] = JSON.parse(pushed.data)
  assert.match(reference, new RegExp(`^Zelmora[0-9a-zA-Z]{9}${mediaName.replace(/\./g, '\\.')}$`))
  const served = await listener.evaluate(async (path) => {
    const res = await fetch(path)
    return {
      status: res.status,
      type: res.headers.get('Content-Type'),
      bytes: [...new Uint8Array(await res.arrayBuffer())],
    }
  }, `/${reference}`)
  assert.deepEqual(served, { status: 200, type: 'image/png', bytes: [...readFileSync(join(fixtures, 'dot.png'))] })
})

test('a new password sends the console back to the login page; logging in again lets it through', async () => {
  const consoleVolume = () =>
    consolePage.evaluate(async () => {
      const form = new FormData()
      form.append('type', 'PostTypeDisplayGetVolume')
      const res = await fetch('/qovpost', { method: 'POST', body: form })
      return { path: new URL(res.url).pathname, text: await res.text() }
    })
  assert.equal((await consoleVolume()).path, '/qovpost')
  const renewed = await call('ReqestResetRemoteSessionPasswd')
  assert.notEqual(renewed, password)
  assert.equal((await consoleVolume()).path, '/')
  // The console itself goes back to the login page, without an alert.
  consolePage.on('dialog', noteSurprise)
  await consolePage.getByRole('button', { name: '更新数据表格' }).click()
  await consolePage.waitForURL(`${remote.base}/`)
  await consolePage.locator('#username').waitFor()
  assert.deepEqual(surprises, [])
  await consolePage.fill('#username', 'qov')
  await consolePage.fill('#password', renewed)
  await consolePage.click('button[type=submit]')
  await consolePage.waitForURL(`${remote.base}/QOV/templates/static/`)
  const again = await consoleVolume()
  assert.equal(again.path, '/qovpost')
  assert.deepEqual(
    Object.values(JSON.parse(again.text))
      .flat()
      .map((s) => s.SheetName)
      .sort(),
    ['Costs', 'Sales'],
  )
  await consolePage.close()
})

test('a program pushes rows with the token; a wrong token is refused; the server stops', async () => {
  const token = await call('RequestGetRemoteToken')
  const push = (headerToken, data) =>
    fetch(`${remote.base}/ai`, {
      method: 'POST',
      headers: { token: headerToken },
      body: new URLSearchParams({ key: sheets.Costs, data }),
    }).then((res) => res.text())

  assert.equal(await push(token, '[["a",1]]'), 'ok')
  assert.deepEqual((await heard('UIEmitSheetData', 3))[2], { [sheets.Costs]: 'UpdateFromDev' })
  assert.deepEqual(await call('QueryBySheetAndField', sheets.Costs, costFields, true), {
    error: '',
    data: [
      ['Rent', 300],
      ['Power', 45.25],
      ['Water', 12.5],
      ['a', 1],
    ],
  })

  // Numbers reach a TEXT column in fixed notation, other JSON values as empty text.
  const replaceSales = await fetch(`${remote.base}/ai`, {
    method: 'POST',
    headers: { token },
    body: new URLSearchParams({ key: sheets.Sales, replace: 'True', data: '[["x",2.5,0.5,true]]' }),
  }).then((res) => res.text())
  assert.equal(replaceSales, 'ok')
  assert.deepEqual((await call('QueryBySheetAndField', sheets.Sales, salesFields, true)).data, [
    ['x', 2.5, '0.50000000', ''],
  ])

  assert.equal(await push(`${token.slice(1)}0`, '[["b",2]]'), 'token检查失败')
  assert.equal((await call('QueryBySheetAndField', sheets.Costs, costFields, true)).data.length, 4)

  assert.equal(await call('StopRemoteWeb'), '停止成功')
  assert.equal(await call('StatusRemoteWeb'), -1)
  await assert.rejects(fetch(`${remote.base}/`))

  // A new start probes from the first port again and passes one that is taken.
  const holder = createServer()
  await new Promise((r) => holder.listen(remote.port, '127.0.0.1', r))
  try {
    const expected = await firstFreePort(50520)
    assert.equal(await call('StartRemoteWeb', '127.0.0.1'), `启动成功:${expected}`)
    assert.notEqual(expected, remote.port)
    assert.equal(await call('StopRemoteWeb'), '停止成功')
  } finally {
    holder.close()
  }
  remote = null
})
