// What every renderer receives: the members of its component record.
export const rendererProps = {
  elementId: { type: String, required: true },
  name: { type: String, default: '' },
  innerStyle: { type: Object, required: true },
  // the outer style (`style` of the record; that name is Vue's own)
  outerStyle: { type: Object, required: true },
  groupStyle: { type: Object, default: () => ({}) },
  components: { type: Array, default: () => [] },
  chartStyle: { type: Object, default: undefined },
}
