#include "updater/check_command.h"

#include "base/argument_errors.h"
#include "base/strict_json.h"

namespace nolu::updater {
namespace {

constexpr std::string_view kCommand = "check";

/// Reads one optional argument into `target`; false (with `error` set) when it has the wrong type.
template <class T, class Read>
bool read_optional(const nlohmann::json& args, std::string_view key, std::optional<T>& target, Read read,
                   std::string& error) {
  auto found = args.find(key);
  if (found == args.end() || found->is_null()) return true;
  auto value = read(*found);
  if (!value) {
    error = invalid_argument_error(kCommand, key, value.error());
    return false;
  }
  target = std::move(value).value();
  return true;
}

}  // namespace

Result<HeaderPairs> read_header_pairs(const nlohmann::json& value) {
  const strict_json::Path root;
  if (!value.is_array()) return strict_json::type_error(value, "a sequence", root);
  HeaderPairs pairs;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const nlohmann::json& pair = value[i];
    const strict_json::Path at(root, i);
    if (!pair.is_array()) return strict_json::type_error(pair, "a tuple of size 2", at);
    if (pair.size() != 2) return strict_json::value_error(pair, "a tuple of size 2", at);
    auto name = strict_json::read_string(pair[0], strict_json::Path(at, std::size_t{0}));
    if (!name) return Error{name.error()};
    auto header_value = strict_json::read_string(pair[1], strict_json::Path(at, std::size_t{1}));
    if (!header_value) return Error{header_value.error()};
    pairs.emplace_back(std::move(name).value(), std::move(header_value).value());
  }
  return pairs;
}

Result<CheckArguments> read_check_arguments(const nlohmann::json& args) {
  CheckArguments read;
  std::string error;
  const auto u64 = [](const nlohmann::json& v) { return strict_json::read_u64(v); };
  const auto text = [](const nlohmann::json& v) { return strict_json::read_string(v); };
  const auto flag = [](const nlohmann::json& v) { return strict_json::read_bool(v); };
  if (read_optional(args, "headers", read.headers, read_header_pairs, error) &&
      read_optional(args, "timeout", read.timeout, u64, error) &&
      read_optional(args, "proxy", read.proxy, text, error) &&
      read_optional(args, "target", read.target, text, error) &&
      read_optional(args, "allowDowngrades", read.allow_downgrades, flag, error)) {
    return read;
  }
  return Error{std::move(error)};
}

VersionComparison any_different_version() {
  return [](const Version& current, const RemoteRelease& release) {
    return compare_versions(release.version, current) != 0;
  };
}

Result<nlohmann::ordered_json> check_command(const UpdaterRuntime& runtime, const CallingDocument& caller,
                                             const nlohmann::json& args) {
  auto arguments = read_check_arguments(args);
  if (!arguments) return Error{arguments.error()};
  CheckArguments& given = arguments.value();
  auto failed = [](const UpdaterError& error) { return Error{format_updater_error(error)}; };

  UpdaterBuilder builder = updater_builder_from_state(*runtime.state, runtime.app);
  if (given.headers) {
    for (const auto& [name, value] : *given.headers) {
      auto set = set_updater_header(std::move(builder), name, value);
      if (!set) return failed(set.error());
      builder = std::move(set).value();
    }
  }
  if (given.timeout) builder.timeout = Duration::from_millis(*given.timeout);
  if (given.proxy) {
    auto proxy = parse_url(*given.proxy);
    if (!proxy) return failed(updater_error(UpdaterErrorKind::InvalidUrl, proxy.error()));
    builder = set_updater_proxy(std::move(builder), std::move(proxy).value());
  }
  if (given.target) builder.target = std::move(*given.target);
  if (given.allow_downgrades.value_or(false))
    builder.version_comparison = std::make_shared<const VersionComparison>(any_different_version());

  auto updater = build_updater(std::move(builder), runtime.executable);
  if (!updater) return failed(updater.error());
  return check_and_reply(runtime, caller, updater.value(),
                         [](const DateTime& date) -> UpdaterResult<std::string> {
                           auto text = write_rfc3339(date);
                           if (!text) return updater_error(UpdaterErrorKind::DateFormat);
                           return std::move(text).value();
                         });
}

}  // namespace nolu::updater
