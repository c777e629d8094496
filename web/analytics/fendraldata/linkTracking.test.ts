import { expect, it } from 'vitest'
import { images, lastItem, started, useFreshPage } from './instance.fake'

useFreshPage()

function click(id: string): void {
  document.getElementById(id)!.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }))
}

it('trackLink records a click inside a matching element only', () => {
  document.body.innerHTML = '<div class="buy"><span id="inside">x</span></div><p id="outside">y</p>'
  const sdk = started()
  sdk.trackLink({ class: ['buy'] }, 'buy_click', { where: 'list' })
  click('outside')
  expect(images).toHaveLength(0)
  click('inside')
  expect(lastItem()).toMatchObject({ '#event_name': 'buy_click', properties: { where: 'list' } })
})

it('the site linker puts the distinct id in the query, or after the "#", of listed sites only', () => {
  document.body.innerHTML =
    '<a id="query" href="https://shop.example/p?q=1">a</a><a id="hash" href="https://blog.example/#top">b</a><a id="other" href="https://else.example/">c</a>'
  // Keeps jsdom from following the links.
  document.addEventListener('click', (event) => event.preventDefault())
  const sdk = started()
  sdk.setDistinctId('visitor 1')
  sdk.quick('siteLinker', { linker: [{ part_url: 'shop.example' }, { part_url: 'blog.example', after_hash: true }] })
  for (const id of ['query', 'hash', 'other']) click(id)
  const href = (id: string) => (document.getElementById(id) as HTMLAnchorElement).href
  expect(href('query')).toBe('https://shop.example/p?q=1&fd_distinct_id=visitor+1')
  expect(href('hash')).toBe('https://blog.example/#top&fd_distinct_id=visitor%201')
  expect(href('other')).toBe('https://else.example/')
})
