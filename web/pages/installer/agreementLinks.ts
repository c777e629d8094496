// Addresses of the maker's agreement pages: the agreement service's scheme and
// host (a build setting; the stand-in in local and test builds), the fixed
// path and the page language of the locale.

export const AGREEMENT_BASE = `${__NOLU_SERVICE_ENDPOINTS__.agreementHost.replace(/\/+$/, '')}/pro/agreement/common`

export type AgreementPage = 'terms_of_service' | 'privacy_policy'

export function agreementUrl(pageLanguage: string, page: AgreementPage, base: string = AGREEMENT_BASE): string {
  return `${base}/language_${pageLanguage}/${page}`
}
