// A switch the page hands to a placement part: a ref, or a getter read anew at each use.

import type { Ref } from 'vue'

export type Flag = Readonly<Ref<boolean>> | (() => boolean)

export const readFlag = (flag: Flag): boolean => (typeof flag === 'function' ? flag() : flag.value)
