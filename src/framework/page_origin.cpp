#include "framework/page_origin.h"

#include <cctype>
#include <string>

#include "base/text.h"

namespace nolu::framework {

namespace {

std::string_view scheme_of(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    unsigned char c = url[i];
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
  }
  return url.substr(0, colon);
}

}  // namespace

bool is_app_origin(std::string_view url) {
  if (ascii_lower(scheme_of(url)) != "app") return false;
  std::string_view rest = url.substr(4);
  if (rest.substr(0, 2) != "//") return false;
  rest.remove_prefix(2);
  auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  return ascii_lower(authority) == "localhost";
}

bool is_external_browser_url(std::string_view url) {
  std::string scheme = ascii_lower(scheme_of(url));
  if (scheme == "mailto") return url.size() > 7;
  if (scheme != "http" && scheme != "https") return false;
  std::string_view rest = url.substr(scheme.size() + 1);
  if (rest.substr(0, 2) != "//") return false;
  rest.remove_prefix(2);
  auto end = rest.find_first_of("/?#");
  return !rest.substr(0, end).empty();
}

}  // namespace nolu::framework
