#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolu::framework {

/// One grant or deny entry of a command key ("plugin:<area>|<command>").
struct PermissionEntry {
  std::string command_key;
  std::string label_pattern;    // glob over window labels: "*", "?", "[...]"
  std::optional<int> scope_id;  // which scope travels with the call, if any
};

/// What a scope allows and denies (paths or URLs, glob patterns with $APPLOG-style variables).
struct PermissionScope {
  int id = 0;
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

/// An area-wide scope, e.g. the opener's URL scope, with the labels that contributed it.
struct GlobalScope {
  std::string area;  // "opener"
  std::vector<std::string> labels;
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

/// Lets the window commands of a window act on another window: a window steers
/// only itself unless an entry names the command, its label and the target.
struct TargetGrant {
  std::string command_key;
  std::string label_pattern;   // the calling window
  std::string target_pattern;  // the window it may steer
};

struct PermissionTable {
  std::vector<PermissionEntry> grants;
  std::vector<TargetGrant> targets;
  std::vector<PermissionEntry> denies;
  std::vector<PermissionScope> scopes;
  std::vector<GlobalScope> global_scopes;
};

/// The outcome of a permission check: the scopes of every matching grant and
/// the global scopes of the key's area contributed for the label. Pointers
/// into the table, empty when refused.
struct PermissionDecision {
  bool allowed = false;
  std::vector<const PermissionScope*> scopes;
  std::vector<const GlobalScope*> global_scopes;
};

/// Glob match of a window label against a grant's pattern.
bool label_matches(std::string_view pattern, std::string_view label);

/// Refused when a deny entry of the key matches the label; else allowed when a grant matches.
PermissionDecision check_command_permission(const PermissionTable& table, std::string_view command_key,
                                            std::string_view label);

/// True when the calling window may have a granted command act on the target window:
/// always on itself, on another window only where a target grant names both.
bool may_steer(const PermissionTable& table, std::string_view command_key, std::string_view label,
               std::string_view target);

/// True when any grant or deny names the key (an unknown key answers "not found", not "not allowed").
bool is_known_command_key(const PermissionTable& table, std::string_view command_key);

/// True when a grant, a steering grant or a global scope is meant for windows
/// of this label: its pattern matches the label and is not one for every
/// label ("*"). A window a page builds may not take such a label, or it would
/// hold the grants of a window of the program's own.
bool grants_name_label(const PermissionTable& table, std::string_view label);

}  // namespace nolu::framework
