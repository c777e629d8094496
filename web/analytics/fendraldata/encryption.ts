// Payload encryption of the XHR method: with a configured public key and the
// page's own CryptoJS and JSEncrypt, the event item travels as an RSA-wrapped
// random AES key and the AES (ECB, PKCS#7) ciphertext of its JSON text. The
// library ships neither; without them the item goes as it is.

import type { Properties, SecretKey } from './config'
import type { Logger } from './logger'

const KEY_ALPHABET = 'abcdefghijklmnopqrstuvwxyz0123456789'
const KEY_LENGTH = 16

interface CryptoJsLike {
  enc: { Utf8: { parse(text: string): unknown } }
  mode: { ECB: unknown }
  pad: { Pkcs7: unknown }
  AES: { encrypt(message: string, key: unknown, options: { mode: unknown; padding: unknown }): { toString(): string } }
}

interface JsEncryptLike {
  setPublicKey(key: string): void
  encrypt(text: string): string | false
}

type JsEncryptConstructor = new () => JsEncryptLike

export interface CryptoGlobals {
  CryptoJS?: unknown
  JSEncrypt?: unknown
}

export function randomKey(random: () => number = Math.random): string {
  let key = ''
  for (let i = 0; i < KEY_LENGTH; i++) key += KEY_ALPHABET[Math.floor(random() * KEY_ALPHABET.length)]
  return key
}

function canEncrypt(secretKey: SecretKey | undefined, globals: CryptoGlobals): boolean {
  return Boolean(secretKey?.publicKey && secretKey.version !== undefined && secretKey.version !== '' && globals.CryptoJS && globals.JSEncrypt)
}

/** The item, encrypted when the key and both libraries are there; unencrypted after a failure. */
export function encryptItem(
  item: Properties,
  secretKey: SecretKey | undefined,
  logger: Logger,
  globals: CryptoGlobals = globalThis as CryptoGlobals,
): Properties {
  if (!canEncrypt(secretKey, globals)) return item
  try {
    const cryptoJs = globals.CryptoJS as CryptoJsLike
    const Encryptor = globals.JSEncrypt as JsEncryptConstructor
    const key = randomKey()
    const rsa = new Encryptor()
    rsa.setPublicKey(secretKey!.publicKey)
    const ekey = rsa.encrypt(key)
    if (ekey === false) throw new Error('rsa encryption failed')
    const payload = cryptoJs.AES.encrypt(JSON.stringify(item), cryptoJs.enc.Utf8.parse(key), {
      mode: cryptoJs.mode.ECB,
      padding: cryptoJs.pad.Pkcs7,
    }).toString()
    return { pkv: secretKey!.version, ekey, payload }
  } catch {
    logger.warn('encryption failed')
    return item
  }
}
