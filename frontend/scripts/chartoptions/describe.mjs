// Composes an entry's description, a short Chinese HTML fragment: what the
// member is (from the glossary), which option it belongs to, its kind, its
// choices and its default.
import { GLOSSARY, PLACEHOLDERS } from './glossary.mjs'
import { enumOptions } from './controls.mjs'

const KIND_TEXT = {
  number: '数值',
  boolean: '布尔值',
  color: '颜色（如 <code>#5470c6</code>）',
  enum: '枚举',
  vector: '数值数组',
  percent: "像素值或百分比（如 <code>'50%'</code>）",
  percentvector: '像素值或百分比的数组',
  text: '文本',
  record: '配置对象',
}

function termOf(name) {
  return PLACEHOLDERS[name] ?? GLOSSARY[name]
}

// entry: walked entry; type: its control type; defaultValue: text or undefined.
// The row shows the member's name, so the text names what it means instead.
export function describe(entry, type, defaultValue) {
  const names = entry.path.split('.')
  const parent = names.length > 1 ? names[names.length - 2] : undefined
  const term = termOf(entry.name)
  const what = term ? `<strong>${term}</strong>` : `配置项 <code>${escape(entry.path)}</code>`
  const owner = parent ? `，属于${termOf(parent) ?? `<code>${escape(parent)}</code>`}` : ''
  const facts = [`类型：${kindText(entry, type)}`]
  if (type === 'enum') facts.push(`可选：${enumOptions(entry).map(code).join('、')}`)
  else if (entry.literals.length) facts.push(`也可取：${entry.literals.map(code).join('、')}`)
  if (defaultValue !== undefined) facts.push(`默认值：${defaultValue === '' ? '空文本' : code(defaultValue)}`)
  return `<p>${what}${owner}。</p><p>${facts.join('；')}。</p>`
}

function kindText(entry, type) {
  let text = KIND_TEXT[type]
  if (type !== 'record' && entry.kinds.has('record')) text += '或配置对象'
  if (entry.kinds.has('array') && type !== 'vector' && type !== 'percentvector')
    text += entry.itemKinds.has('record') ? '或对象数组' : '或数组'
  if (entry.kinds.has('function')) text += '或回调函数'
  return text
}

function code(text) {
  return `<code>${escape(text)}</code>`
}

function escape(text) {
  return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
}
