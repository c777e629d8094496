#include "framework/menu_spec.h"

namespace nolu::framework {

namespace {
void collect(const MenuSpec& menu, std::vector<std::string>& ids) {
  for (const auto& item : menu) {
    if (item.kind == MenuItem::Kind::Submenu)
      collect(item.items, ids);
    else if (item.kind != MenuItem::Kind::Separator)
      ids.push_back(item.id);
  }
}
}  // namespace

std::vector<std::string> menu_command_ids(const MenuSpec& menu) {
  std::vector<std::string> ids;
  collect(menu, ids);
  return ids;
}

}  // namespace nolu::framework
