// Path data of the interface icons (24-unit grid, stroked).

export const UI_ICON_PATHS = {
  logo: ['M6 10a6 6 0 0 1 12 0v5a5 5 0 0 1-5 5h-2a5 5 0 0 1-5-5z', 'M6 9 4 4l5 2', 'M18 9l2-5-5 2', 'M10 12h.01', 'M14 12h.01', 'M10.5 16c.9.7 2.1.7 3 0'],
  close: ['M6 6l12 12', 'M18 6 6 18'],
  copy: ['M9 9h10v10H9z', 'M5 15V5h10'],
  eye: ['M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z', 'M12 9a3 3 0 1 1 0 6 3 3 0 0 1 0-6z'],
  'eye-off': ['M3 3l18 18', 'M10.6 5.1A10 10 0 0 1 12 5c6 0 10 7 10 7a17 17 0 0 1-3.2 3.9', 'M6.6 6.6A17 17 0 0 0 2 12s4 7 10 7a9.6 9.6 0 0 0 5.4-1.6', 'M9.9 9.9a3 3 0 0 0 4.2 4.2'],
  crown: ['M3 18h18', 'M4 15 3 7l5 4 4-6 4 6 5-4-1 8z'],
  bag: ['M5 8h14l-1 12H6z', 'M9 8V6a3 3 0 0 1 6 0v2'],
  atlas: ['M4 5a2 2 0 0 1 2-2h13v16H6a2 2 0 0 0-2 2z', 'M4 21V5', 'M9 8h6'],
  exchange: ['M4 8h13l-3-3', 'M20 16H7l3 3'],
  room: ['M9 11a3 3 0 1 0 0-6 3 3 0 0 0 0 6z', 'M3 20a6 6 0 0 1 12 0', 'M16 11a3 3 0 1 0 0-6', 'M18 20a6 6 0 0 0-3-5.2'],
  setting: ['M12 15a3 3 0 1 0 0-6 3 3 0 0 0 0 6z', 'M19 12l2-1-1-3-2 .3-1.3-1.3L17 5l-3-1-1 2h-2l-1-2-3 1 .3 2L6 8.3 4 8l-1 3 2 1v0l-2 1 1 3 2-.3 1.3 1.3L7 19l3 1 1-2h2l1 2 3-1-.3-2 1.3-1.3 2 .3 1-3z'],
  'rail-collapse': ['M15 6l-6 6 6 6'],
  'rail-expand': ['M9 6l6 6-6 6'],
} as const satisfies Record<string, readonly string[]>

export type UiIconName = keyof typeof UI_ICON_PATHS
