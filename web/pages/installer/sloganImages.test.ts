import { afterEach, describe, expect, it } from 'vitest'
import { createApp, h, nextTick, reactive } from 'vue'
import InstallerSlogan from './InstallerSlogan.vue'
import { createSloganState, sloganImageLoaded, wantSloganLocale } from './sloganImages'
import type { AppLocale } from '../../shell/locale'

const decoded = { decode: () => Promise.resolve() }

describe('slogan state', () => {
  it('shows the fallback until the wanted image is decoded', async () => {
    const state = createSloganState('en')
    expect(state.shown).toBeNull()
    await sloganImageLoaded(state, 'de', decoded)
    expect(state.shown).toBeNull()
    await sloganImageLoaded(state, 'en', decoded)
    expect(state.shown).toBe('en')
  })

  it('a change to a locale not yet ready keeps the shown image until it is', async () => {
    const state = createSloganState('en')
    await sloganImageLoaded(state, 'en', decoded)
    wantSloganLocale(state, 'jp')
    expect(state.shown).toBe('en')
    let finishDecoding: () => void = () => {}
    const loading = sloganImageLoaded(state, 'jp', { decode: () => new Promise<void>((resolve) => (finishDecoding = resolve)) })
    await Promise.resolve()
    expect(state.shown).toBe('en')
    finishDecoding()
    await loading
    expect(state.shown).toBe('jp')
  })

  it('a locale that is ready shows at once; a decoding failure still counts as loaded', async () => {
    const state = createSloganState('en')
    await sloganImageLoaded(state, 'th', { decode: () => Promise.reject(new Error('EncodingError')) })
    wantSloganLocale(state, 'th')
    expect(state.shown).toBe('th')
  })
})

describe('InstallerSlogan', () => {
  let host: HTMLElement | null = null
  afterEach(() => host?.remove())

  function mount(locale: AppLocale) {
    const props = reactive({ locale })
    host = document.createElement('div')
    document.body.append(host)
    createApp({ render: () => h(InstallerSlogan, { locale: props.locale }) }).mount(host)
    const slogan = host.querySelector('.installer-slogan') as HTMLElement
    const image = (code: string) => host!.querySelector(`img[data-locale="${code}"]`) as HTMLImageElement
    const visible = () => [...host!.querySelectorAll('img.is-visible')]
    const load = async (code: string, decode: () => Promise<void> = () => Promise.resolve()) => {
      Object.defineProperty(image(code), 'decode', { value: decode, configurable: true })
      image(code).dispatchEvent(new Event('load'))
      await new Promise((resolve) => setTimeout(resolve))
      await nextTick()
    }
    return { props, slogan, image, visible, load }
  }

  it('is one labelled image over eleven hidden ones, exactly one visible', async () => {
    const view = mount('en')
    expect(view.slogan.getAttribute('role')).toBe('img')
    expect(view.slogan.getAttribute('aria-label')).toBe('Nolu Moxle')
    const images = view.slogan.querySelectorAll('img')
    expect(images).toHaveLength(11)
    for (const image of images) expect(image.getAttribute('aria-hidden')).toBe('true')
    expect(view.visible()).toHaveLength(1)
    expect(view.slogan.dataset.shown).toBe('fallback')
    await view.load('en')
    expect(view.visible()).toEqual([view.image('en')])
  })

  it('never shows a half-loaded slogan when the language changes', async () => {
    const view = mount('en')
    await view.load('en')
    view.props.locale = 'de'
    await nextTick()
    expect(view.visible()).toEqual([view.image('en')])
    view.image('de').dispatchEvent(new Event('error'))
    await nextTick()
    expect(view.visible()).toEqual([view.image('en')])
    await view.load('de')
    expect(view.visible()).toEqual([view.image('de')])
    expect(view.slogan.dataset.shown).toBe('de')
  })
})
