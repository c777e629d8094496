// A monitor's identity between windows and the system's monitors with the
// primary one first, as the display switch and the boot diagnostics see them.

import { getBridge, type Bridge, type Monitor } from '../../shell/bridge'

/** The monitor's physical x, y, width and height as integers, joined by commas ("-1920,0,1920,1080"). */
export function displayFingerprint(monitor: Monitor): string {
  const whole = (n: number) => String(Math.round(n) + 0)
  return [monitor.position.x, monitor.position.y, monitor.size.width, monitor.size.height].map(whole).join(',')
}

/** The framework's monitor list, in its order, rotated so that the primary monitor comes first. */
export async function listDisplaysPrimaryFirst(bridge: Bridge = getBridge()): Promise<Monitor[]> {
  const [monitors, primary] = await Promise.all([bridge.availableMonitors(), bridge.primaryMonitor()])
  if (primary === null) return monitors
  const key = displayFingerprint(primary)
  const at = monitors.findIndex((monitor) => displayFingerprint(monitor) === key)
  return at <= 0 ? monitors : [...monitors.slice(at), ...monitors.slice(0, at)]
}
