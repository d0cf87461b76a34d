import { describe, expect, it, vi } from 'vitest'

let answer
vi.mock('./backend.js', () => ({ callApp: vi.fn(async () => answer()) }))
const { askApp } = await import('./answers.js')

const returns = (value) => () => value
const throws = (message) => () => {
  throw new Error(message)
}

describe('askApp: one failure form for every answer shape', () => {
  it.each([
    ['a path', 'SelectFileDialog', returns('/tmp/a.QOVE'), { ok: true, value: '/tmp/a.QOVE' }],
    [
      '"Error:" inside a text',
      'SelectFileDialog',
      returns('Error:没有选择文件'),
      { ok: false, error: 'Error:没有选择文件' },
    ],
    ['a success word', 'RequestSaveProject', returns('保存完成'), { ok: true, value: '保存完成' }],
    ['an empty text where empty is success', 'DeleteVOLUME', returns(''), { ok: true, value: '' }],
    ['a message where empty is success', 'ReqestNewProject', returns('正在导出'), { ok: false, error: '正在导出' }],
    ['a record with an empty error', 'QueryBySheetAndField', returns({ error: '', data: [[1]] }), { ok: true }],
    [
      'a record with its error',
      'QueryBySheetAndField',
      returns({ error: 'no such table', data: [] }),
      { ok: false, error: 'no such table' },
    ],
    ['a map with its "Error" entry', 'GetVOLUME', returns({ Error: 'busy' }), { ok: false, error: 'busy' }],
    ['a list led by an error', 'RequestIPAddress', returns(['Error:无网络']), { ok: false, error: 'Error:无网络' }],
    ['a started server', 'StartRemoteWeb', returns('启动成功:50520'), { ok: true }],
    ['a server that did not start', 'StartRemoteWeb', returns('端口被占用'), { ok: false, error: '端口被占用' }],
    ['a flag', 'CheckMapAPILoaded', returns(false), { ok: true, value: false }],
    ['a call the shell refused', 'OpenFile', throws('OpenFile: expects 2 argument(s)'), { ok: false, rejected: true }],
    ['an operation of no known shape', 'Nonesuch', returns('x'), { ok: false, rejected: true }],
  ])('%s', async (_, name, given, expected) => {
    answer = given
    expect(await askApp(name)).toMatchObject(expected)
  })
})
