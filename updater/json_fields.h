#pragma once

#include <string_view>
#include <utility>

#include "base/result.h"
#include "updater/url.h"

// Small pieces the updater's JSON readers share.
namespace nolu::updater {

/// Moves a read value into its field, or passes the read's error on.
template <class Read, class Target>
Status store_field(Read read, Target& target) {
  if (!read) return Error{read.error()};
  target = std::move(read).value();
  return ok_status();
}

/// A URL field's text as an absolute URL; a failure reads as the parser's
/// message, ": " and the text in double quotes.
Result<Url> parse_url_field(std::string_view text);

}  // namespace nolu::updater
