#include "installer_shell/windows_path_grammar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace nolu::installer_shell::windows {
namespace {

using namespace std::string_literals;

std::string outcome(const Status& status) { return status.ok() ? "ok" : status.error(); }

// The final paths a test machine reports; anything else does not exist.
CanonicalLookup machine(std::map<std::string, std::string> finals) {
  return [finals = std::move(finals)](std::string_view path) -> std::optional<std::string> {
    auto found = finals.find(std::string(path));
    if (found == finals.end()) return std::nullopt;
    return found->second;
  };
}

TEST(WindowsPathGrammar, SplitsPrefixRootAndComponents) {
  const struct {
    const char* text;
    PrefixKind prefix;
    bool absolute;
    std::size_t normal_components;
  } cases[] = {
      {"C:\\X", PrefixKind::disk, true, 1},
      {"C:/A/B", PrefixKind::disk, true, 2},
      {"C:X", PrefixKind::disk, false, 1},
      {"\\X", PrefixKind::none, false, 1},
      {"Program Files\\X", PrefixKind::none, false, 2},
      {"\\\\server\\share", PrefixKind::unc, true, 0},
      {"\\\\server\\share\\", PrefixKind::unc, true, 0},
      {"\\\\server\\share\\apps", PrefixKind::unc, true, 1},
      {"\\\\?\\C:\\", PrefixKind::verbatim_disk, true, 0},
      {"\\\\?\\D:\\Apps", PrefixKind::verbatim_disk, true, 1},
      {"\\\\?\\UNC\\server\\share\\a", PrefixKind::verbatim_unc, true, 1},
      {"\\\\?\\name\\a/b", PrefixKind::verbatim, true, 1},
      {"\\\\.\\COM1", PrefixKind::device, true, 0},
      {"C:\\A\\.\\B", PrefixKind::disk, true, 2},
      {"C:\\...", PrefixKind::disk, true, 1},
  };
  for (const auto& c : cases) {
    const WindowsPath path = parse_windows_path(c.text);
    std::size_t normal = 0;
    for (const PathComponent& part : path.components) normal += part.kind == ComponentKind::normal;
    EXPECT_EQ(path.prefix, c.prefix) << c.text;
    EXPECT_EQ(is_absolute(path), c.absolute) << c.text;
    EXPECT_EQ(normal, c.normal_components) << c.text;
  }
}

TEST(WindowsValidateInstallPath, AnswersTheCodeOfTheFirstFailingCheck) {
  const CanonicalLookup lookup = machine({
      {"C:\\...", "\\\\?\\C:\\"},
      {"C:\\ ", "\\\\?\\C:\\"},
      {"C:\\Link", "\\\\?\\D:\\"},
      {"C:\\AppsLink", "\\\\?\\D:\\Apps"},
  });
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {"", "INSTALL_PATH_INVALID"},
      {"   ", "INSTALL_PATH_INVALID"},
      {"Program Files\\X", "INSTALL_PATH_INVALID"},
      {"\\X", "INSTALL_PATH_INVALID"},
      {"C:X", "INSTALL_PATH_INVALID"},
      {" C:\\X", "INSTALL_PATH_INVALID"},
      {"A\"B", "INSTALL_PATH_INVALID"},
      {"\0"s, "INSTALL_PATH_INVALID"},
      {"C:\\X ", "ok"},
      {"C:\\A\"B", "INSTALL_PATH_UNSUPPORTED_CHARACTERS"},
      {"C:\\A\\..\\B", "INSTALL_PATH_PARENT_REFERENCE"},
      {"C:\\A\\..", "INSTALL_PATH_PARENT_REFERENCE"},
      {"C:\\A\\.\\B", "ok"},
      {"C:/A/B", "ok"},
      {"C:\\", "INSTALL_PATH_ROOT"},
      {"C:/", "INSTALL_PATH_ROOT"},
      {"\\\\server\\share", "INSTALL_PATH_ROOT"},
      {"\\\\server\\share\\", "INSTALL_PATH_ROOT"},
      {"C:\\...", "INSTALL_PATH_ROOT"},
      {"C:\\ ", "INSTALL_PATH_ROOT"},
      {"C:\\Link", "INSTALL_PATH_ROOT"},
      {"C:\\AppsLink", "ok"},
      {"C:\\Program Files\\NoluMoxleGlobal", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(validate_install_path(c.text, lookup)), c.expected) << c.text;
  EXPECT_EQ(outcome(check_install_path_safety("Apps\\X", lookup)), "INSTALL_PATH_NOT_ABSOLUTE");
}

}  // namespace
}  // namespace nolu::installer_shell::windows
