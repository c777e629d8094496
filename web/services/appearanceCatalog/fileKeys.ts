// A picture's file name and file key (the name without ".png") from its
// address, the query left off; the key finds an asset when no id does.

export function stripPng(text: string): string {
  return text.trim().replace(/\.png$/i, '').trim()
}

export function fileKeyFromAssetUrl(address: string): string {
  const path = address.split('?')[0] ?? ''
  const segments = path.split('/')
  return stripPng(segments[segments.length - 1] ?? '')
}

export function fileNameOfUrl(url: string): string {
  const path = url.split('?')[0] ?? ''
  const segments = path.split('/')
  return (segments[segments.length - 1] ?? '').trim()
}
