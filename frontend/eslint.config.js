// Lint rules for the front end; the remote console takes the same ones.
// Layout is Prettier's business, so its conflicting rules are off.
import js from '@eslint/js'
import vue from 'eslint-plugin-vue'
import prettier from 'eslint-config-prettier'
import globals from 'globals'

export default [
  { ignores: ['dist/**', 'node_modules/**', 'public/**'] },
  js.configs.recommended,
  ...vue.configs['flat/recommended'],
  {
    languageOptions: {
      ecmaVersion: 'latest',
      sourceType: 'module',
      globals: { ...globals.browser },
    },
    rules: {
      'no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  // Components change the document only by dispatching registered actions.
  {
    files: ['src/components/**', 'src/pages/**'],
    ignores: ['**/*.test.js'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: "CallExpression[callee.property.name='commit']",
          message: 'Components dispatch registered actions; only actions commit.',
        },
      ],
    },
  },
  // Renderers see only their host: no bridge, no designer code, no store.
  {
    files: ['src/renderers/**'],
    ignores: ['**/*.test.js'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            { group: ['**/bridge/**'], message: 'Renderers reach the back end through their host.' },
            { group: ['**/components/designer/**'], message: 'Renderers serve display mode too.' },
            { group: ['vuex', '**/store/**'], message: 'Renderers read their document from their host.' },
          ],
        },
      ],
    },
  },
  {
    files: ['e2e/**', 'scripts/**', '*.config.js'],
    languageOptions: { globals: { ...globals.node } },
  },
  prettier,
]
