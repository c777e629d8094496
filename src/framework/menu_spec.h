#pragma once

#include <string>
#include <vector>

namespace nolu::framework {

/// A native menu item, identified by its text id. Menus are described as plain
/// values and built anew whenever they change.
struct MenuItem {
  enum class Kind { Plain, Check, Submenu, Separator };
  Kind kind = Kind::Plain;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;         // Check items
  std::vector<MenuItem> items;  // Submenu items

  static MenuItem make(Kind kind, std::string id = {}, std::string text = {}) {
    MenuItem item;
    item.kind = kind;
    item.id = std::move(id);
    item.text = std::move(text);
    return item;
  }
  static MenuItem plain(std::string id, std::string text) {
    return make(Kind::Plain, std::move(id), std::move(text));
  }
  static MenuItem check(std::string id, std::string text, bool checked) {
    MenuItem item = make(Kind::Check, std::move(id), std::move(text));
    item.checked = checked;
    return item;
  }
  static MenuItem submenu(std::string id, std::string text, std::vector<MenuItem> items) {
    MenuItem item = make(Kind::Submenu, std::move(id), std::move(text));
    item.items = std::move(items);
    return item;
  }
  static MenuItem separator() { return make(Kind::Separator); }
};

using MenuSpec = std::vector<MenuItem>;

/// Ids of the choosable items (plain and check) depth first, submenus in place.
std::vector<std::string> menu_command_ids(const MenuSpec& menu);

}  // namespace nolu::framework
