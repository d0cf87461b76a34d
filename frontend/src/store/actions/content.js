// What renderers change through their host: a component's inner content (a
// field dropped on it) and the chart data they fetched. `display` addresses
// the display document instead of the designer's.
export default [
  // Field drops take no undo step of their own.
  {
    name: 'setInnerContent',
    undo: 'none',
    edits: true,
    perform({ commit }, { id, innerStyle, display = false }) {
      commit('setComponentMember', { id, key: 'innerStyle', value: innerStyle, display })
    },
  },
  // Fetched data refreshes what is drawn; it is not an edit.
  {
    name: 'setChartData',
    undo: 'none',
    perform({ commit }, { id, path, value, display = false }) {
      commit('setChartOption', { id, path, value, display })
    },
  },
]
