import { afterAll, afterEach, beforeAll } from 'vitest'
import { spawnStandin, standinControl, type StandinProcess } from './standin'

/**
 * A stand-in process of the test file's own: started before its tests, its
 * state reset after each test, stopped after the last. The fields read the
 * running process.
 */
export function useOwnStandin(): StandinProcess {
  let own: StandinProcess | undefined
  const running = () => {
    if (!own) throw new Error('the stand-in is not started yet')
    return own
  }
  beforeAll(async () => {
    own = await spawnStandin()
  })
  afterAll(async () => {
    await own?.stop()
  })
  afterEach(async () => {
    await standinControl(running().origin, 'reset', {})
  })
  return {
    get port() {
      return running().port
    },
    get origin() {
      return running().origin
    },
    get child() {
      return running().child
    },
    stop: () => running().stop(),
  }
}
