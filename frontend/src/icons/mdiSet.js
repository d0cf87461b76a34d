// The whole Material Design Icons path set, loaded once on first use: it is
// large, and only the icon list and icon components need it.
let loading = null

export function loadIconSet() {
  loading ??= import('@mdi/js').then((m) => m)
  return loading
}
