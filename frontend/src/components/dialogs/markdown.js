// Markdown to HTML with highlighted code blocks; only the languages the
// help texts use are loaded.
import { Marked } from 'marked'
import hljs from 'highlight.js/lib/core'
import javascript from 'highlight.js/lib/languages/javascript'
import json from 'highlight.js/lib/languages/json'
import bash from 'highlight.js/lib/languages/bash'
import plaintext from 'highlight.js/lib/languages/plaintext'
import 'highlight.js/styles/github-dark.css'

hljs.registerLanguage('javascript', javascript)
hljs.registerLanguage('json', json)
hljs.registerLanguage('bash', bash)
hljs.registerLanguage('text', plaintext)

const escapeHtml = (s) => s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`)

const marked = new Marked({
  renderer: {
    code({ text, lang }) {
      const language = lang && hljs.getLanguage(lang) ? lang : 'text'
      return `<pre><code class="hljs">${hljs.highlight(text, { language }).value}</code></pre>`
    },
    // Help texts are ours; raw HTML in them is shown, not interpreted.
    html({ text }) {
      return escapeHtml(text)
    },
  },
})

export function renderMarkdown(text) {
  return marked.parse(text || '')
}

// Code blocks of HTML already in the page (chart option descriptions).
export function highlightWithin(el) {
  for (const block of el?.querySelectorAll('pre code') ?? []) hljs.highlightElement(block)
}
