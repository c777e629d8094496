// Built-in translation tables. Until the full tables arrive they hold the rows
// the shell and native menus read, in English and Chinese; the other global
// locales show the English texts.

export type MessageTable = Record<string, string>

const en: MessageTable = {
  id: 'en',
  lang: 'en',
  setting_game_mode: 'Game Mode',
  setting_lang_en: 'English',
  setting_lang_tw: '繁體中文',
  setting_lang_jp: '日本語',
  setting_lang_kr: '한국어',
  setting_lang_fr: 'Français',
  setting_lang_de: 'Deutsch',
  setting_lang_es: 'Español',
  setting_lang_pt: 'Português',
  setting_lang_th: 'ภาษาไทย',
  native_menu_open_bag: 'Backpack',
  native_menu_open_atlas: 'Gallery',
  native_menu_open_exchange: 'Synthesis',
  native_menu_open_room: 'Multiplayer',
  native_menu_open_settings: 'Settings',
  native_menu_hide_pet: 'Hide Desktop Pet (F9)',
  native_menu_show_pet: 'Show Desktop Pet (F9)',
  native_menu_restart: 'Restart App',
  native_menu_window_size: 'Desktop Pet Size',
  native_menu_window_passthrough: 'Disable Dragging',
  native_menu_window_opacity: 'Desktop Pet Transparency',
  native_menu_quit: 'Exit',
  native_tray_tooltip: 'Nolu Moxle',
  native_window_title: 'Nolu Moxle',
  'code.1': 'Server is busy. Please try again later.',
}

const zh: MessageTable = {
  ...en,
  id: 'zh',
  lang: 'zh',
  setting_game_mode: '游戏模式',
  native_menu_open_bag: '背包',
  native_menu_open_atlas: '图鉴',
  native_menu_open_exchange: '合成',
  native_menu_open_room: '联机',
  native_menu_open_settings: '设置',
  native_menu_hide_pet: '隐藏桌宠(F9)',
  native_menu_show_pet: '显示桌宠(F9)',
  native_menu_restart: '重启应用',
  native_menu_window_size: '桌宠大小',
  native_menu_window_passthrough: '禁用拖动',
  native_menu_window_opacity: '桌宠不透明度',
  native_menu_quit: '退出应用',
  'code.1': '网络繁忙，请稍后再试',
}

const LANG_TAGS = { tw: 'zh-TW', jp: 'jp', kr: 'kr', de: 'de', es: 'es', fr: 'fr', pt: 'pt-BR', th: 'th' } as const

function englishTable(id: keyof typeof LANG_TAGS): MessageTable {
  return { ...en, id, lang: LANG_TAGS[id] }
}

/** The tables by locale code, in table order. */
export const messages: Record<string, MessageTable> = {
  zh,
  en,
  tw: englishTable('tw'),
  jp: englishTable('jp'),
  kr: englishTable('kr'),
  de: englishTable('de'),
  es: englishTable('es'),
  fr: englishTable('fr'),
  pt: englishTable('pt'),
  th: englishTable('th'),
}
