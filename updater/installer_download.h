#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "updater/package_download.h"
#include "updater/semver.h"
#include "updater/updater_error.h"

// A complete installer fetched from an address the caller names, apart from
// the update manifest, over https and at most as large as an update package:
// streamed into a new private folder with progress in
// whole percents, proved by its minisign signature (fetched from beside it)
// to be one of our releases not older than the running one, and started on
// its own. A failure deletes what was written and starts nothing.
namespace nolu::updater {

inline constexpr char kDefaultInstallerFileName[] = "NoluMoxle-setup.exe";
inline constexpr std::chrono::seconds kInstallerDownloadLimit{600};
/// A signature file is a few hundred bytes; anything much larger is not one.
inline constexpr std::size_t kMaxInstallerSignatureBytes = 64 * 1024;

/// The installer's file name: the address's last path segment as the parsed
/// URL holds it (percent-encoded), ".exe" added unless it ends so in any
/// letter case; the default name when the address does not parse, has no
/// path, or the segment is blank or holds "..", "/", "\" or ":".
std::string installer_file_name_from_url(std::string_view address);

/// The whole percent of `written` of `total`, the quotient taken first in
/// double precision; 0 for an empty total, at most 100.
std::uint32_t installer_download_percent(std::uint64_t written, std::uint64_t total);

/// The address of the installer's signature: ".minisig" added to its path.
Url installer_signature_url(Url installer);

struct InstallerDownloadEnvironment {
  PackageStream stream = curl_package_stream;
  std::string extra_ca_pem;
  /// The most taken, declared or streamed: the update package's cap.
  std::uint64_t max_installer_bytes = kMaxPackageBytes;
  /// Plain http only where the configuration allows insecure transport, as for the update package.
  bool allow_plain_http = false;
  /// The user's own temporary folder; each call writes into a new private folder in it.
  std::function<UpdaterResult<std::filesystem::path>()> staging_base;
  uid_t uid = 0;
  /// The update-signing key: base64 of a minisign public-key file.
  std::string public_key;
  Version current_version;
  /// Starts the program with the arguments (argv[0] excluded), without waiting; the system's text on failure.
  std::function<Status(const std::filesystem::path& program, const std::vector<std::string>& args)> start;
};

using InstallerPercentSink = std::function<void(std::uint32_t percent)>;

/// The command's steps: the address checked ("安装包下载地址为空",
/// "非法下载地址", plain http "非法下载地址: the address must use https"), the
/// GET ("下载请求失败: ", "下载失败: HTTP "), the file written ("创建临时文件失败: ",
/// "下载中断: ", past the cap "下载中断: the installer is larger than N bytes",
/// "写入安装包失败: ") with
/// percents sent as they change and 100 at the end, the signature and release
/// checked and the installer started without arguments ("无法启动安装包: ").
/// The installer's path, or the error text.
Result<std::string> download_and_open_installer(const std::string& url,
                                                const InstallerDownloadEnvironment& environment,
                                                const InstallerPercentSink& send_percent);

}  // namespace nolu::updater
