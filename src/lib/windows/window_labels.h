#pragma once

#include <array>
#include <string_view>

namespace nolu {

// The companion's windows, by label.
inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kPanelWindow = "panel";
inline constexpr std::string_view kLoginWindow = "login";
inline constexpr std::string_view kUpdateWindow = "update";
inline constexpr std::string_view kToastWindow = "toast";
inline constexpr std::string_view kOssNoticeWindow = "oss-notice";
inline constexpr std::string_view kAboutWindow = "about";

/// The windows set-up builds hidden, in the order it builds them.
inline constexpr std::array<std::string_view, 6> kPrecreatedWindows = {
    kPanelWindow, kLoginWindow, kUpdateWindow, kToastWindow, kOssNoticeWindow, kAboutWindow};

}  // namespace nolu
