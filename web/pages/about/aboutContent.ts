// The remote about article is HTML from the dictionary service. It is
// rendered only after DOMPurify has kept what an article needs: its
// structure, text formatting and plain web or mail links. Scripts, frames,
// forms, styles, event handlers and script links do not survive.

import DOMPurify from 'dompurify'

const ALLOWED_TAGS = [
  'section', 'div', 'span', 'h1', 'h2', 'h3', 'h4', 'p', 'ul', 'ol', 'li',
  'strong', 'em', 'b', 'i', 'u', 'small', 'br', 'hr', 'a',
  'table', 'thead', 'tbody', 'tr', 'th', 'td',
]
const ALLOWED_ATTR = ['class', 'href', 'title']
const SAFE_LINK = /^(?:https?:|mailto:)/i

/** The cleaned article; "" (the built-in one shows) where no DOM can clean it. */
export function sanitizeAboutHtml(html: string): string {
  if (!DOMPurify.isSupported) return ''
  return DOMPurify.sanitize(html, {
    ALLOWED_TAGS,
    ALLOWED_ATTR,
    ALLOWED_URI_REGEXP: SAFE_LINK,
    ALLOW_DATA_ATTR: false,
  })
}
