// The console follows the front end's rules; the tools come from there.
export { default } from '../frontend/eslint.config.js'
