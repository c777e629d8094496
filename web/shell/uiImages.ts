// The interface pictures warmed up once a window is idle (buttons, frames,
// backgrounds, navigation icons, emote previews, login, installer and
// uninstaller art). Each page adds its pictures here as its art is drawn.

export const UI_IMAGES: Readonly<Record<string, string>> = {}
