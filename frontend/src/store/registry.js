// Every change to the document or the workspace is a registered action:
//
//   { name, perform(context, payload), undo, edits?, coalesce? }
//
// undo: 'snapshot'  the action ends with one undo step;
//       'coalesce'  like 'snapshot', but consecutive runs with the same key
//                   (coalesce(payload), e.g. one field during one focus)
//                   make a single step; a null key makes a step of its own;
//       'none'      no undo step.
// edits: true when the action changes what a project file holds; every such
// change passes through here and moves the document's edit count on.
// perform returns false when it changed nothing: then no step is taken and
// the edit is not counted.
//
// Components dispatch these; only actions commit mutations.
import { recordStep } from './undoSteps.js'

const POLICIES = new Set(['snapshot', 'coalesce', 'none'])

function check(entry, registered, mutations) {
  if (!entry?.name || typeof entry.perform !== 'function') throw new Error('an action needs a name and perform')
  if (!POLICIES.has(entry.undo)) throw new Error(`action ${entry.name}: undo must be snapshot, coalesce or none`)
  if (entry.undo === 'coalesce' && typeof entry.coalesce !== 'function') {
    throw new Error(`action ${entry.name}: a coalescing action needs coalesce(payload)`)
  }
  if (Object.hasOwn(registered, entry.name)) throw new Error(`action ${entry.name} is registered twice`)
  if (Object.hasOwn(mutations, entry.name)) throw new Error(`action ${entry.name} is also the name of a mutation`)
}

function run(entry) {
  return async (context, payload) => {
    const result = await entry.perform(context, payload)
    if (result === false) return result
    if (entry.edits) context.commit('countEdit')
    if (entry.undo === 'snapshot') recordStep(context, null)
    if (entry.undo === 'coalesce') {
      const key = entry.coalesce(payload)
      recordStep(context, key == null ? null : `${entry.name}:${key}`)
    }
    return result
  }
}

// The Vuex actions of a list of entries; refuses duplicates and names that
// are also mutations.
export function defineActions(entries, mutations = {}) {
  const actions = {}
  for (const entry of entries) {
    check(entry, actions, mutations)
    actions[entry.name] = run(entry)
  }
  return actions
}
