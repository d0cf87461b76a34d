import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createStore } from 'vuex'

vi.mock('../bridge/backend.js', () => import('./fakeBackend.js'))
const { answers } = await import('./fakeBackend.js')
const { callApp, emitEvent, shell } = await import('../bridge/backend.js')
const { storeOptions } = await import('./index.js')
const { writeDocument } = await import('../model/textform/write.js')
const { readDocument } = await import('../model/textform/read.js')

const label = (id, styleFlag) => ({
  id,
  component: 'KaLabel',
  style: { left: 0, top: 0, width: 10, height: 10, displayMode: true },
  innerStyle: { text: 'old', styleFlag },
  components: [],
})
const objData = writeDocument({
  baidukey: 'bk',
  views: [
    { id: 'p0', visible: true, components: [label('a', true)], componet_ids: [] },
    { id: 'p1', visible: true, components: [label('b', false)], componet_ids: [] },
  ],
})

let store
beforeEach(() => {
  for (const k of Object.keys(answers)) delete answers[k]
  vi.clearAllMocks()
  vi.useRealTimers()
  store = createStore(storeOptions())
  Object.assign(answers, {
    SelectFileDialog: '/tmp/v.QOVC',
    RequestViewCodeInfo: JSON.stringify({ author: 'Ann', company: 'Co', scale: 30, width: 1920, height: 1080 }),
    ReqestImportViewCode: (path, pw) =>
      pw === 'pw'
        ? { ObjData: objData, DocInfo: JSON.stringify({ width: 1920, height: 1080, author: 'Ann' }), Error: '' }
        : { ObjData: '', DocInfo: '', Error: 'cipher: message authentication failed' },
    ReqestResetRemoteSession: { Passwd: 'rp', Token: 'tk' },
    RequestRemoteSettings: { Error: '', PushLogSize: 20, Mqtt: { Enabled: false } },
    RequestMqttStatus: { State: 'off', Error: '', Messages: 0, LastAnswer: '' },
  })
})

async function open(password = 'pw') {
  await store.dispatch('fitDisplay', { width: 1000, height: 1000 })
  await store.dispatch('openViewCode')
  await store.dispatch('loadViewCode', password)
}

describe('opening a view code file', () => {
  it('asks for the password with the owner lines, then shows the first page fitted and sends the snapshot', async () => {
    await store.dispatch('openViewCode')
    const d = store.state.display
    expect(d.askPassword).toBe(true)
    expect(d.owner).toMatchObject({ author: 'Ann', company: 'Co', path: '/tmp/v.QOVC' })
    expect(d.storedZoom).toBe(30)
    await store.dispatch('fitDisplay', { width: 1000, height: 1000 })
    await store.dispatch('loadViewCode', 'pw')
    expect(d.index).toBe(0)
    expect(d.shown).toEqual({ width: 1000, height: 562.5 })
    expect(d.canvas).toMatchObject({ passwd: 'pw', scale: 100000 / 1920 })
    expect([d.path, d.remotePasswd, d.remoteToken, d.baidukey]).toEqual(['/tmp/v.QOVC', 'rp', 'tk', 'bk'])
    expect(emitEvent).toHaveBeenCalledWith('UIEmitComponentsData', expect.stringContaining('"id":"a"'))
  })
  it('a wrong password is shown as a decryption failure and nothing is loaded', async () => {
    await open('bad')
    expect(store.state.kaMessage).toBe('解密失败(cipher: message authentication failed)')
    expect(store.state.display.index).toBe(-1)
    expect(callApp).not.toHaveBeenCalledWith('ReqestResetRemoteSession')
  })
  it('a cancelled file dialog opens nothing', async () => {
    answers.SelectFileDialog = ''
    await store.dispatch('openViewCode')
    expect(store.state.display.askPassword).toBe(false)
    expect(callApp).not.toHaveBeenCalledWith('RequestViewCodeInfo', expect.anything())
  })
})

describe('a shown view', () => {
  it('a pushed text reaches only a remotely updated label and sends the snapshot again', async () => {
    await open()
    emitEvent.mockClear()
    await store.dispatch('receivePush', { key: 'qovb', data: '["x"]' })
    await store.dispatch('receivePush', { key: 'qova', data: '[' })
    expect(emitEvent).not.toHaveBeenCalled()
    await store.dispatch('receivePush', { key: 'qova', data: '["new"]' })
    expect(store.state.display.views[0].components[0].innerStyle.text).toBe('new')
    expect(store.state.display.views[1].components[0].innerStyle.text).toBe('old')
    expect(JSON.parse(emitEvent.mock.calls[0][1])[0].components[0].innerStyle.text).toBe('new')
    expect(store.state.kaShow).toBe(false)
  })
  it('saving sends the pushed content with the changed password; save-as moves the path', async () => {
    await open()
    await store.dispatch('receivePush', { key: 'qova', data: '["kept"]' })
    const problem = await store.dispatch('changeViewCodePassword', { old: 'pw', next: 'n', confirm: 'n', ticked: true })
    expect(problem).toBeNull()
    answers.ReqestSaveViewCode = '导出完成'
    answers.RequestSavePath = '/tmp/w.QOVC'
    await store.dispatch('saveViewCode', { saveAs: true })
    const [, path, text, pw] = callApp.mock.calls.find((c) => c[0] === 'ReqestSaveViewCode')
    expect([path, pw]).toEqual(['/tmp/w.QOVC', 'n'])
    expect(readDocument(text).views[0].components[0].innerStyle.text).toBe('kept')
    expect(store.state.display.path).toBe('/tmp/w.QOVC')
    expect(store.state.kaMessage).toBe('导出完成')
  })
  it('full screen plays one timer at a time and leaving it stops the timer', async () => {
    vi.useFakeTimers()
    await open()
    await store.dispatch('cyclePlayMode')
    await store.dispatch('setPlayInterval', 2)
    await store.dispatch('setDisplayFullscreen', true)
    await store.dispatch('setDisplayFullscreen', true)
    expect(shell).toHaveBeenCalledTimes(1)
    expect(shell).toHaveBeenCalledWith('WindowFullscreen')
    await vi.advanceTimersByTimeAsync(2000)
    expect(store.state.display.index).toBe(1)
    await vi.advanceTimersByTimeAsync(2000)
    expect(store.state.display.index).toBe(0)
    await store.dispatch('setDisplayFullscreen', false)
    expect(shell).toHaveBeenLastCalledWith('WindowUnfullscreen')
    await vi.advanceTimersByTimeAsync(10000)
    expect(store.state.display.index).toBe(0)
  })
})

describe('remote service panel', () => {
  it.each([
    [['10.0.0.2', '127.0.0.1', '10.0.0.3'], '10.0.0.3'],
    [['10.0.0.2', '127.0.0.1'], '10.0.0.2'],
    [['10.0.0.9'], '10.0.0.9'],
  ])('the address after 127.0.0.1 in %o is %s', async (list, next) => {
    answers.RequestIPAddress = list
    await store.dispatch('nextRemoteAddress')
    expect(store.state.display.remote.host).toBe(next)
  })
  it('starts with the port of the answer, shows a refusal, reads the status on first showing', async () => {
    Object.assign(answers, { StatusRemoteWeb: 50600, RequestGetRemotePasswd: 'p', RequestGetRemoteToken: 't' })
    await store.dispatch('checkRemote')
    expect(store.state.display.remote).toMatchObject({ running: true, port: 50600 })
    answers.StopRemoteWeb = '停止成功'
    await store.dispatch('toggleRemote')
    answers.StartRemoteWeb = '启动成功:50521'
    await store.dispatch('toggleRemote')
    expect(store.state.display.remote).toMatchObject({ running: true, port: 50521 })
    answers.StopRemoteWeb = 'close failed'
    await store.dispatch('toggleRemote')
    expect(store.state.display.remote.running).toBe(true)
    expect(store.state.kaMessage).toBe('close failed')
  })
})

describe('play times and an unattended view', () => {
  const kiosk = (extra) => ({ path: '/tmp/v.QOVC', HasPassword: true, Password: 'pw', ...extra })
  const dwellDoc = (dwell) =>
    writeDocument({
      baidukey: '',
      views: [
        { id: 'p0', visible: true, components: [], componet_ids: [], ...(dwell === undefined ? {} : { dwell }) },
        { id: 'p1', visible: true, components: [], componet_ids: [] },
      ],
    })

  it('opens without dialogs on the remembered page, plays outside full screen and starts the remote service', async () => {
    vi.useFakeTimers()
    answers.StartRemoteWeb = '启动成功:50600'
    await store.dispatch(
      'startUnattended',
      kiosk({ Page: 'p1', Play: 'loop', Interval: 2, Remote: true, RemoteHost: '0.0.0.0' }),
    )
    const d = store.state.display
    expect([d.askPassword, d.index, d.playMode, d.interval, d.fullscreen]).toEqual([false, 1, 'loop', 2, false])
    expect(callApp).toHaveBeenCalledWith('StartRemoteWeb', '0.0.0.0')
    expect(d.remote).toMatchObject({ running: true, port: 50600 })
    await vi.advanceTimersByTimeAsync(2000)
    expect(d.index).toBe(0)
  })
  it('a remembered page that is gone or hidden leaves the first page; full screen is asked of the window', async () => {
    await store.dispatch('startUnattended', kiosk({ Page: 'gone', Fullscreen: true }))
    expect(store.state.display.index).toBe(0)
    expect(shell).toHaveBeenCalledWith('WindowFullscreen')
    expect(callApp).not.toHaveBeenCalledWith('StartRemoteWeb', expect.anything())
  })
  it('without a password file asks for it, then goes on as asked', async () => {
    await store.dispatch('startUnattended', kiosk({ HasPassword: false, Password: '', Page: 'p1' }))
    expect(store.state.display.askPassword).toBe(true)
    expect(callApp).not.toHaveBeenCalledWith('ReqestImportViewCode', expect.anything(), expect.anything())
    await store.dispatch('loadViewCode', 'pw')
    expect(store.state.display.index).toBe(1)
  })
  it('a wrong password in the file is shown and nothing plays', async () => {
    await store.dispatch('startUnattended', kiosk({ Password: 'bad', Play: 'loop' }))
    expect(store.state.kaMessage).toBe('解密失败(cipher: message authentication failed)')
    expect(store.state.display.playMode).toBe('manual')
  })
  it.each([
    [1, [1000, 3000, 1000]],
    [undefined, [3000, 3000, 3000]],
    // Times play cannot use fall back to the interval.
    [0, [3000, 3000, 3000]],
    ['1', [3000, 3000, 3000]],
  ])('a page of dwell %s alternates with one of none at an interval of 3 s: %o', async (dwell, delays) => {
    vi.useFakeTimers()
    answers.ReqestImportViewCode = () => ({ ObjData: dwellDoc(dwell), DocInfo: '{}', Error: '' })
    await store.dispatch('startUnattended', kiosk({ Play: 'loop', Interval: 3 }))
    let index = store.state.display.index
    for (const delay of delays) {
      await vi.advanceTimersByTimeAsync(delay - 1)
      expect(store.state.display.index).toBe(index)
      await vi.advanceTimersByTimeAsync(1)
      expect(store.state.display.index).not.toBe(index)
      index = store.state.display.index
    }
  })
})
