#pragma once

#include <string>
#include <string_view>

namespace nolu::package {

/// The names a package installs under, fixed by the edition it is built for:
/// the product key names its registry keys, default folder and menu folder,
/// the identifier its deep-link scheme. The shells look for exactly these.
struct PackageEdition {
  std::string product_key;
  std::string identifier;
};

/// "cn" is the domestic edition; "global" the global one.
inline PackageEdition package_edition(std::string_view edition) {
  if (edition == "cn") return {"NoluMoxle", "com.fendral.nolumoxle.cn"};
  return {"NoluMoxleGlobal", "com.fendral.nolumoxle.global"};
}

}  // namespace nolu::package
