// One way to call an operation and learn whether it failed, whatever the
// operation's answer looks like. Every caller on the page uses askApp:
//
//   const r = await askApp('SelectFileDialog', '*.QOVE')
//   if (!r.ok) return show(r.error)
//   use(r.value)
//
// askApp never rejects. A call the shell could not make (unknown operation,
// wrong arguments, no bridge) is { ok: false, error, rejected: true }.
import { callApp } from './backend.js'

// How each operation's answer tells failure, by the catalogue's conventions.
const failureOf = {
  // Text with "Error:" somewhere in it.
  text: (a) => (typeof a === 'string' && a.includes('Error:') ? a : null),
  // Empty text on success, otherwise the message itself.
  empty: (a) => (a ? String(a) : null),
  // A record with its own error member ("error" or "Error"), empty on success.
  record: (a) => {
    if (!a || typeof a !== 'object') return 'Error: no answer'
    return a.error || a.Error || null
  },
  // A list whose first entry carries the error.
  list: (a) => (Array.isArray(a) && String(a[0] ?? '').includes('Error:') ? String(a[0]) : null),
  // No failure case, apart from the call itself.
  value: () => null,
}

// Success words of the server operations; anything else is their failure.
const successWord = (word) => (a) => (String(a).includes(word) ? null : String(a))

const SHAPES = {
  AppUIWriteFile: failureOf.text,
  CheckMapAPILoaded: failureOf.value,
  CheckUpdate: failureOf.text,
  DeleteVOLUME: failureOf.empty,
  GetSheetUpdateAges: failureOf.value,
  GetVOLUME: failureOf.record,
  ImportDataToDB: failureOf.empty,
  OpenFile: failureOf.empty,
  OpenFileDialog: failureOf.text,
  QueryBySheetAndField: failureOf.record,
  ReadKmlFile: failureOf.record,
  ReadLicense: failureOf.value,
  RememberKioskPage: failureOf.empty,
  ReqestExportViewCode: failureOf.text,
  ReqestImportViewCode: failureOf.record,
  ReqestNewProject: failureOf.empty,
  ReqestOpenProjectData: failureOf.text,
  ReqestResetRemoteSession: failureOf.value,
  ReqestResetRemoteSessionPasswd: failureOf.value,
  ReqestResetRemoteSessionToken: failureOf.value,
  ReqestSaveViewCode: failureOf.text,
  RequestBaiduAPI: failureOf.text,
  RequestGetRemotePasswd: failureOf.value,
  RequestGetRemoteToken: failureOf.value,
  RequestIPAddress: failureOf.list,
  RequestMqttStatus: failureOf.value,
  RequestRemoteSettings: failureOf.record,
  RequestSavePath: failureOf.text,
  RequestSaveProject: failureOf.text,
  RequestSetRemoteSettings: failureOf.empty,
  RequestViewCodeInfo: failureOf.text,
  SelectFileDialog: failureOf.text,
  SendFileToFront: failureOf.text,
  SetupAppMode: failureOf.value,
  StartRemoteWeb: successWord('启动成功'),
  StatusRemoteWeb: failureOf.value,
  StopRemoteWeb: successWord('停止成功'),
  TakeLaunchFile: failureOf.value,
}

export async function askApp(name, ...args) {
  const failure = SHAPES[name]
  if (!failure) return { ok: false, error: `Error: ${name} has no known answer shape`, rejected: true }
  let value
  try {
    value = await callApp(name, ...args)
  } catch (e) {
    return { ok: false, error: e instanceof Error ? e.message : String(e), rejected: true }
  }
  const error = failure(value)
  return error === null ? { ok: true, value } : { ok: false, error, value }
}
