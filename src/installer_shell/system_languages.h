#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolu::installer_shell {

/// A multi-text of UTF-16 units cut at every NUL: empty pieces are skipped, a
/// last piece without its NUL counts, a piece holding an unpaired surrogate is
/// dropped (its neighbours are kept). The pieces come back as UTF-8, in order.
std::vector<std::string> split_language_list(std::u16string_view units);

/// The user's preferred interface languages: the registry's "Languages" list
/// (`registry_value`, the multi-string as stored, or nothing) when it yields
/// at least one name, else the system's list. The two are never merged, and
/// nothing is filtered, trimmed, folded or de-duplicated.
std::vector<std::string> preferred_system_ui_languages(
    const std::optional<std::u16string>& registry_value,
    const std::function<std::vector<std::string>()>& system_ui_languages);

/// The debug-log line: "system preferred languages=" and ["a", "b"] ([] for none).
std::string preferred_languages_log_line(const std::vector<std::string>& languages);

}  // namespace nolu::installer_shell
