const SYMBOLS = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-'

function cryptoBytes(n) {
  return globalThis.crypto.getRandomValues(new Uint8Array(n))
}

// n symbols of the 64-symbol alphabet, one random byte each (low six bits).
export function randomSymbols(n, bytes = cryptoBytes) {
  return Array.from(bytes(n), (b) => SYMBOLS[b & 63]).join('')
}

// Page and component ids: "_" and "-" would break attribute and event names.
export function newId(bytes = cryptoBytes) {
  return randomSymbols(21, bytes).replace(/[_-]/g, 'N')
}
