#include "updater/json_fields.h"

#include "updater/quoted_text.h"

namespace nolu::updater {

Result<Url> parse_url_field(std::string_view text) {
  auto url = parse_url(text);
  if (!url) return Error{url.error() + ": " + quoted_text(text)};
  return url;
}

}  // namespace nolu::updater
