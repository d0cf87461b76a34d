// The page strip: choosing, inserting, deleting and reordering pages.
import { deletePage, insertPageAfter, movePage } from '../../model/pages.js'
import { pageDwell } from '../../model/displayRules.js'

export default [
  // Choosing a page takes a step, so its first change can be undone.
  {
    name: 'selectPage',
    undo: 'snapshot',
    perform({ commit }, index) {
      commit('setCurrentPage', index)
    },
  },
  {
    name: 'insertPageAfter',
    undo: 'snapshot',
    edits: true,
    perform({ state, commit }, index) {
      commit('setViews', insertPageAfter(state.kaViews, index))
    },
  },
  {
    name: 'deletePage',
    undo: 'snapshot',
    edits: true,
    async perform({ state, commit, dispatch }, index) {
      const held = state.kaViews[index]?.components.length ?? 0
      const text = `该视图有 ${held} 个组件，确定要删除吗？`
      if (held > 0 && !(await dispatch('confirm', { title: '删除视图', text }))) return false
      const r = deletePage(state.kaViews, index, state.kaCtrlIndex)
      commit('setViews', { views: r.views, current: r.current })
    },
  },
  // seconds: the page's own display time while playing, or null for none.
  {
    name: 'setPageDwell',
    undo: 'snapshot',
    edits: true,
    perform({ state, commit }, { index, seconds }) {
      const page = state.kaViews[index]
      const next = seconds == null ? null : pageDwell({ dwell: seconds })
      if (!page || (seconds != null && next == null) || pageDwell(page) === next) return false
      commit('putPageDwell', { index, seconds: next })
    },
  },
  // The current index stays where it is, whichever page is there now.
  {
    name: 'movePage',
    undo: 'snapshot',
    edits: true,
    perform({ state, commit }, { from, to }) {
      if (from === to || from < 0 || from >= state.kaViews.length) return false
      commit('setViews', { views: movePage(state.kaViews, from, to) })
    },
  },
]
