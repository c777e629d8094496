// Addresses on the login SDK's web host (a build setting); one without a
// scheme is completed with "https:".

export function withScheme(address: string): string {
  return address.startsWith('//') ? `https:${address}` : address
}

const host = withScheme(__NOLU_SERVICE_ENDPOINTS__.isdkHost).replace(/\/+$/, '')
export const agreementUrl = `${host}/p/agreement_public.html`
export const privacyUrl = `${host}/p/personal_privacy.html`
