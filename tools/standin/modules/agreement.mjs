// The maker's agreement pages that the installer links to: terms of use and
// privacy policy under /pro/agreement/common/language_<page language>/.

export const AGREEMENT_BASE = '/pro/agreement/common'
export const AGREEMENT_LANGUAGES = ['zh-Hans', 'en', 'zh-Hant', 'ja', 'ko', 'fr', 'de', 'es', 'pt-BR', 'th']
const DOCUMENTS = { terms_of_service: 'Terms of Use', privacy_policy: 'Privacy Policy' }

export default {
  name: 'agreement',
  install(ctx) {
    for (const language of AGREEMENT_LANGUAGES) {
      for (const [document, title] of Object.entries(DOCUMENTS)) {
        ctx.route('GET', `${AGREEMENT_BASE}/language_${language}/${document}`, () => ({
          text: `<!doctype html><html lang="${language}"><meta charset="utf-8"><title>${title}</title><h1>${title}</h1><p>Stand-in (${language}).</p></html>`,
          contentType: 'text/html; charset=utf-8',
        }))
      }
    }
  },
}
