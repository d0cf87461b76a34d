// Edits from the right panel: the style boards, the component's name and the
// canvas settings. Typing coalesces: the editor sends a `focus` token that is
// new each time its field gains focus, and all edits of one field under one
// token are one undo step. Editors without typing (lists, switches, file
// picks) send none, and each change is a step of its own.
import { askApp } from '../../bridge/answers.js'
import { findComponent } from '../../model/pages.js'
import { mediaReference } from '../../model/media.js'
import { currentPage } from '../mutations.js'

const byFocus = (target) => (p) => (p.focus == null ? null : `${target(p)}:${p.focus}`)

function setStyleMember({ state, commit }, { id, member, key, value }) {
  const c = findComponent(currentPage(state).components, id)
  if (!c || c[member][key] === value) return false
  commit('setComponentMember', { id, key: member, value: { ...c[member], [key]: value } })
}

// A cancelled pick is no failure; a call that could not be made is shown.
function pickFailed(commit, r) {
  if (r.rejected) commit('setMessage', r.error)
  return false
}

export default [
  // member: 'style' (outer) or 'innerStyle'.
  {
    name: 'setStyleField',
    undo: 'coalesce',
    edits: true,
    coalesce: byFocus((p) => `${p.id}.${p.member}.${p.key}`),
    perform: setStyleMember,
  },
  {
    name: 'renameComponent',
    undo: 'coalesce',
    edits: true,
    coalesce: byFocus((p) => p.id),
    perform({ state, commit }, { id, name }) {
      const c = findComponent(currentPage(state).components, id)
      if (!c || c.customName === name) return false
      commit('setComponentMember', { id, key: 'customName', value: name })
    },
  },
  {
    name: 'editCanvas',
    undo: 'coalesce',
    edits: true,
    coalesce: byFocus((p) => p.key),
    perform({ state, commit }, { key, value }) {
      if (state.canvas[key] === value) return false
      commit('setCanvasField', { key, value })
    },
  },
  {
    name: 'setPageBackground',
    undo: 'coalesce',
    edits: true,
    coalesce: byFocus(() => 'background'),
    perform({ state, commit }, { value }) {
      if (currentPage(state).background_color === value) return false
      commit('setPageField', { key: 'background_color', value })
    },
  },
  // A cancelled or failed pick leaves the background as it was.
  {
    name: 'pickPageImage',
    undo: 'snapshot',
    edits: true,
    async perform({ state, commit }) {
      const page = currentPage(state)
      const r = await askApp('OpenFileDialog', '*.jpg;*.png', page.id, '', false)
      if (!r.ok) return pickFailed(commit, r)
      commit('setPageField', { key: 'background_image', value: mediaReference(r.value) })
    },
  },
  // The content file of an image, audio, video or file component.
  {
    name: 'pickComponentFile',
    undo: 'snapshot',
    edits: true,
    async perform(context, { id, pattern }) {
      const r = await askApp('OpenFileDialog', pattern, currentPage(context.state).id, id, true)
      if (!r.ok) return pickFailed(context.commit, r)
      return setStyleMember(context, { id, member: 'innerStyle', key: 'text', value: mediaReference(r.value) })
    },
  },
]
