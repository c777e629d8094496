#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/asset_table.h"
#include "framework/command_route.h"
#include "framework/permissions.h"

namespace nolu::framework {

/// Options of one window, from the configuration's window list or the builder.
/// Sizes and positions are logical pixels.
struct WindowConfig {
  std::string label;
  std::string url = "index.html";  // below app://localhost/, may carry a "#/route"
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> x, y;
  std::optional<double> min_width, min_height, max_width, max_height;
  /// The scale of the monitor the window is placed on, which turns the logical
  /// geometry physical; none: the monitor whose logical rectangle holds x, y.
  std::optional<double> placement_scale;
  bool create = true;  // the framework creates it at start (configuration windows only)
  bool visible = true;
  bool transparent = false;
  bool always_on_top = false;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool focus = true;  // focused when shown
  bool focusable = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool skip_taskbar = false;
  bool visible_on_all_workspaces = false;
  /// Its page folded to one pixel whenever it is hidden (a dialog nothing lays out while closed).
  bool fold_while_hidden = false;
  /// Its page let go of once the window has stayed hidden a while, loaded afresh when shown again
  /// (a dialog whose page shows only what it is given when shown).
  bool discard_while_hidden = false;
  bool center = false;
  bool ignore_cursor_events = false;
  bool devtools = false;
};

/// An RGBA image (the default window icon).
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

/// Everything the framework needs to build one program, produced at build time.
struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  nlohmann::json plugins = nlohmann::json::object();  // plugin name -> settings
  PermissionTable permissions;
  AssetTable assets;
  std::optional<RgbaImage> default_window_icon;
  /// The events only the program itself sends (its menus' choices, its windows, input): pages
  /// listen to them, but a page's emit or emit_to of one is refused, so no page speaks in its name.
  std::set<std::string, std::less<>> native_events;
  /// The events pages send whose effect reaches past the sending window (another page obeys them),
  /// each with the windows whose pages send it: the same event from any other window is refused.
  PageEventSenders page_event_senders;
  /// The content security policy every page document is served with; empty: none.
  std::string content_security_policy;
  /// The web views keep local storage, cookies and cache in memory only, so the
  /// program leaves no web-data folder behind (set by windows marked "incognito").
  bool web_storage_in_memory = false;
};

}  // namespace nolu::framework
