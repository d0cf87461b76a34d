// Editing actions declare whether they end with an undo snapshot of the
// page: those wrapped here do, unless they report that nothing changed
// (by returning false); every other action takes none.
export function undoable(action) {
  return async (context, payload) => {
    const changed = await action(context, payload)
    if (changed !== false) await context.dispatch('snapshot')
  }
}
