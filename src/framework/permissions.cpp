#include "framework/permissions.h"

#include <algorithm>

namespace nolu::framework {
namespace {

// Matches one "[...]" class at pattern[pos] against c. Returns the index just
// past the class, or npos when the class is not closed (then "[" is literal).
std::size_t match_class(std::string_view pattern, std::size_t pos, char c, bool& matched) {
  std::size_t i = pos + 1;
  bool negate = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negate = true;
    ++i;
  }
  bool hit = false;
  bool first = true;
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    const char low = pattern[i];
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      const char high = pattern[i + 2];
      if (low <= c && c <= high) hit = true;
      i += 3;
    } else {
      if (low == c) hit = true;
      ++i;
    }
  }
  if (i >= pattern.size()) return std::string_view::npos;
  matched = hit != negate;
  return i + 1;
}

std::string_view area_of(std::string_view command_key) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!command_key.starts_with(kPrefix)) return {};
  const std::string_view rest = command_key.substr(kPrefix.size());
  return rest.substr(0, rest.find('|'));
}

}  // namespace

bool label_matches(std::string_view pattern, std::string_view label) {
  // Iterative glob with backtracking to the last "*".
  std::size_t p = 0, l = 0;
  std::size_t star_p = std::string_view::npos, star_l = 0;
  while (l < label.size()) {
    if (p < pattern.size()) {
      const char pc = pattern[p];
      if (pc == '*') {
        star_p = p++;
        star_l = l;
        continue;
      }
      if (pc == '?') {
        ++p;
        ++l;
        continue;
      }
      if (pc == '[') {
        bool matched = false;
        const std::size_t next = match_class(pattern, p, label[l], matched);
        if (next != std::string_view::npos) {
          if (matched) {
            p = next;
            ++l;
            continue;
          }
        } else if (label[l] == '[') {
          ++p;
          ++l;
          continue;
        }
      } else if (pc == label[l]) {
        ++p;
        ++l;
        continue;
      }
    }
    if (star_p == std::string_view::npos) return false;
    p = star_p + 1;
    l = ++star_l;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

PermissionDecision check_command_permission(const PermissionTable& table, std::string_view command_key,
                                            std::string_view label) {
  PermissionDecision decision;
  for (const PermissionEntry& deny : table.denies) {
    if (deny.command_key == command_key && label_matches(deny.label_pattern, label)) return decision;
  }
  for (const PermissionEntry& grant : table.grants) {
    if (grant.command_key != command_key || !label_matches(grant.label_pattern, label)) continue;
    decision.allowed = true;
    if (!grant.scope_id) continue;
    for (const PermissionScope& scope : table.scopes) {
      if (scope.id == *grant.scope_id &&
          std::find(decision.scopes.begin(), decision.scopes.end(), &scope) == decision.scopes.end()) {
        decision.scopes.push_back(&scope);
      }
    }
  }
  if (!decision.allowed) return decision;

  const std::string_view area = area_of(command_key);
  for (const GlobalScope& global : table.global_scopes) {
    if (global.area != area) continue;
    const bool for_label =
        std::any_of(global.labels.begin(), global.labels.end(),
                    [&](const std::string& pattern) { return label_matches(pattern, label); });
    if (for_label) decision.global_scopes.push_back(&global);
  }
  return decision;
}

bool may_steer(const PermissionTable& table, std::string_view command_key, std::string_view label,
               std::string_view target) {
  if (label == target) return true;
  return std::any_of(table.targets.begin(), table.targets.end(), [&](const TargetGrant& grant) {
    return grant.command_key == command_key && label_matches(grant.label_pattern, label) &&
           label_matches(grant.target_pattern, target);
  });
}

bool is_known_command_key(const PermissionTable& table, std::string_view command_key) {
  const auto names_key = [&](const PermissionEntry& entry) { return entry.command_key == command_key; };
  return std::any_of(table.grants.begin(), table.grants.end(), names_key) ||
         std::any_of(table.denies.begin(), table.denies.end(), names_key);
}

bool grants_name_label(const PermissionTable& table, std::string_view label) {
  // A pattern of stars alone is for every window, those built later among them.
  const auto names = [label](std::string_view pattern) {
    return pattern.find_first_not_of('*') != std::string_view::npos && label_matches(pattern, label);
  };
  return std::any_of(table.grants.begin(), table.grants.end(),
                     [&](const PermissionEntry& grant) { return names(grant.label_pattern); }) ||
         std::any_of(table.targets.begin(), table.targets.end(),
                     [&](const TargetGrant& grant) { return names(grant.label_pattern); }) ||
         std::any_of(table.global_scopes.begin(), table.global_scopes.end(), [&](const GlobalScope& global) {
           return std::any_of(global.labels.begin(), global.labels.end(), names);
         });
}

}  // namespace nolu::framework
