#include "lib/core/small_services.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <system_error>

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "lib/storage/atomic_file.h"
#include "lib/storage/local_file_read.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 9> kForeignLocales = {"en", "tw", "jp", "kr", "fr",
                                                             "de", "es", "pt", "th"};
constexpr std::string_view kInstallerLocalePrefix = "--installer-locale=";
// Two letters and some white space; anything far larger is not ours.
constexpr std::size_t kMaxUiLocaleFileSize = 4096;

bool is_foreign_locale(std::string_view code) {
  for (std::string_view known : kForeignLocales) {
    if (code == known) return true;
  }
  return false;
}

}  // namespace

const strict_json::RecordSpec<TrackOsInfo>& record_spec(strict_json::Tag<TrackOsInfo>) {
  static const strict_json::RecordSpec<TrackOsInfo> spec{
      .name = "TrackOsInfo",
      .fields = {strict_json::required<&TrackOsInfo::os>("os"),
                 strict_json::required<&TrackOsInfo::os_version>("osVersion")},
  };
  return spec;
}

std::string os_version_from_kernel_release(std::string_view release) {
  std::string version;
  const char* at = release.data();
  const char* end = release.data() + release.size();
  for (int part = 0; part < 3; ++part) {
    unsigned long long number = 0;
    auto [next, error] = std::from_chars(at, end, number);
    if (error != std::errc() || next == at) break;
    if (part > 0) version += '.';
    version += std::to_string(number);
    at = next;
    if (at == end || *at != '.') break;
    ++at;
  }
  return version;
}

std::optional<std::string> read_kernel_release() {
  utsname names{};
  if (::uname(&names) != 0) return std::nullopt;
  return std::string(names.release);
}

TrackOsInfo track_os_info(const std::optional<std::string>& kernel_release) {
  return TrackOsInfo{"Linux",
                     kernel_release ? os_version_from_kernel_release(*kernel_release) : std::string()};
}

std::optional<std::string> installer_launch_locale(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg.size() != kInstallerLocalePrefix.size() + 2) continue;
    if (arg.compare(0, kInstallerLocalePrefix.size(), kInstallerLocalePrefix) != 0) continue;
    std::string code = arg.substr(kInstallerLocalePrefix.size());
    if (is_foreign_locale(code)) return code;
  }
  return std::nullopt;
}

bool check_ui_locale(std::string_view identifier, std::string_view locale) {
  if (identifier == kForeignIdentifier) return is_foreign_locale(locale);
  if (identifier == kInlandIdentifier) return locale == "zh";
  return false;
}

Result<fs::path> ui_locale_path(std::string_view identifier, const EnvLookup& env) {
  if (identifier != kForeignIdentifier && identifier != kInlandIdentifier) {
    return fail("Unknown application identifier");
  }
  std::optional<std::string> app_data = env("APPDATA");
  // An empty or relative value would put the file below the working folder.
  if (!app_data || app_data->empty() || app_data->front() != '/') return fail("APPDATA is unavailable");
  return fs::path(*app_data) / std::string(identifier) / "ui-locale.txt";
}

Status save_app_ui_locale(std::string_view identifier, std::string_view locale, const EnvLookup& env) {
  if (!check_ui_locale(identifier, locale)) return fail("Unsupported application locale");
  auto path = ui_locale_path(identifier, env);
  if (!path) return fail(path.error());
  const fs::path folder = path.value().parent_path();
  if (folder.empty()) return fail("Invalid locale path");
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(error.message());
  return write_file_atomically(path.value(), fs::path(path.value()).concat(".tmp"), locale);
}

std::optional<std::string> read_ui_locale(std::string_view identifier, const EnvLookup& env) {
  auto path = ui_locale_path(identifier, env);
  if (!path) return std::nullopt;
  LocalFileRead file = read_local_file(path.value(), kMaxUiLocaleFileSize);
  if (file.state != LocalFileState::read) return std::nullopt;
  std::string text = std::move(file.content);
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return std::nullopt;
  std::size_t last = text.find_last_not_of(kSpace);
  text = text.substr(first, last - first + 1);
  if (!check_ui_locale(identifier, text)) return std::nullopt;
  return text;
}

}  // namespace nolu
