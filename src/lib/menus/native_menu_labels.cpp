#include "lib/menus/native_menu_labels.h"

namespace nolu {

namespace sj = strict_json;

NativeMenuLabels default_native_menu_labels() {
  return {
      .open_bag = "背包",
      .open_atlas = "图鉴",
      .open_exchange = "合成",
      .open_room = "联机",
      .hide_pet = "隐藏桌宠(F9)",
      .show_pet = "显示桌宠(F9)",
      .tray_open_settings = "设置",
      .dock_settings = "设置",
      .window_size = "窗口大小",
      .window_passthrough = "禁止拖动",
      .game_mode = "游戏模式",
      .window_opacity = "不透明度",
      .restart = "重启应用",
      .quit = "退出应用",
      .tray_tooltip = "Nolu Moxle",
  };
}

const sj::RecordSpec<NativeMenuLabels>& record_spec(sj::Tag<NativeMenuLabels>) {
  using L = NativeMenuLabels;
  static const sj::RecordSpec<L> spec{
      .name = "NativeMenuLabels",
      .fields = {sj::required<&L::open_bag>("openBag"), sj::required<&L::open_atlas>("openAtlas"),
                 sj::required<&L::open_exchange>("openExchange"), sj::required<&L::open_room>("openRoom"),
                 sj::required<&L::hide_pet>("hidePet"), sj::required<&L::show_pet>("showPet"),
                 sj::required<&L::tray_open_settings>("trayOpenSettings"),
                 sj::required<&L::dock_settings>("dockSettings"), sj::required<&L::window_size>("windowSize"),
                 sj::required<&L::window_passthrough>("windowPassthrough"),
                 sj::required<&L::game_mode>("gameMode"), sj::required<&L::window_opacity>("windowOpacity"),
                 sj::required<&L::restart>("restart"), sj::required<&L::quit>("quit"),
                 sj::required<&L::tray_tooltip>("trayTooltip")},
  };
  return spec;
}

}  // namespace nolu
