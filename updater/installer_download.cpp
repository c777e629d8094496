#include "updater/installer_download.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/text.h"
#include "updater/base64.h"
#include "updater/http_status.h"
#include "updater/package_staging.h"
#include "updater/signature.h"
#include "updater/unicode_trim.h"

namespace nolu::updater {

namespace fs = std::filesystem;

namespace {

constexpr char kFolderPrefix[] = "installer-download-";
constexpr char kStartFailed[] = "无法启动安装包: ";

bool ends_with_exe(std::string_view name) {
  if (name.size() < 4) return false;
  return ascii_lower(name.substr(name.size() - 4)) == ".exe";
}

// The file being written and its private folder; both go unless the installer started.
class WrittenInstaller {
 public:
  WrittenInstaller() = default;
  WrittenInstaller(const WrittenInstaller&) = delete;
  WrittenInstaller& operator=(const WrittenInstaller&) = delete;
  ~WrittenInstaller() {
    close_file();
    if (kept_) return;
    if (!path.empty()) (void)::unlink(path.c_str());
    if (!folder.empty()) (void)::rmdir(folder.c_str());
  }
  int close_file() {
    if (fd < 0) return 0;
    const int closed = ::close(fd);
    fd = -1;
    return closed;
  }
  void keep() { kept_ = true; }

  fs::path folder;
  fs::path path;
  int fd = -1;

 private:
  bool kept_ = false;
};

std::string write_failure(int error) { return "写入安装包失败: " + std::string(std::strerror(error)); }

std::string too_large(std::uint64_t limit) {
  return "下载中断: the installer is larger than " + std::to_string(limit) + " bytes";
}

// Writes the whole chunk; the failure text or nothing.
std::optional<std::string> write_chunk(int fd, std::string_view chunk) {
  while (!chunk.empty()) {
    const ssize_t count = ::write(fd, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return write_failure(errno);
    if (count == 0) return "写入安装包失败: failed to write whole buffer";
    chunk.remove_prefix(static_cast<std::size_t>(count));
  }
  return std::nullopt;
}

PackageStreamRequest installer_request(Url url, const InstallerDownloadEnvironment& environment) {
  PackageStreamRequest request;
  request.url = std::move(url);
  (void)append_header(request.headers, "Accept", "*/*");
  request.client.timeout = Duration{static_cast<std::uint64_t>(kInstallerDownloadLimit.count()), 0};
  request.extra_ca_pem = environment.extra_ca_pem;
  request.max_redirects = kMaxPackageRedirects;
  // As for the update package: the signature proves what runs, https keeps who sends it honest.
  request.allow_plain_http = environment.allow_plain_http;
  request.system_proxy = true;
  return request;
}

// The signature file beside the installer, with the same client and limits.
Result<std::string> fetch_signature(const Url& installer, const InstallerDownloadEnvironment& environment) {
  std::string body;
  std::optional<std::string> refused;
  auto on_head = [&](const PackageStreamHead& head) {
    if (head.status >= 200 && head.status <= 299) return true;
    refused = "HTTP " + http_status_text(head.status);
    return false;
  };
  auto on_chunk = [&](std::string_view chunk) {
    if (body.size() + chunk.size() > kMaxInstallerSignatureBytes) {
      refused = "it is larger than " + std::to_string(kMaxInstallerSignatureBytes) + " bytes";
      return false;
    }
    body.append(chunk);
    return true;
  };
  const PackageStreamOutcome outcome = environment.stream(
      installer_request(installer_signature_url(installer), environment), on_head, on_chunk);
  std::optional<std::string> problem = refused ? refused : outcome.error;
  if (!problem && !outcome.head_arrived) problem = "the request ended without a response";
  if (problem) return Error{"the signature could not be fetched: " + *problem};
  return body;
}

// The release the signature names must not be older than the running program.
Status check_signed_installer_release(const VerifiedSignature& verified, const Version& current) {
  const std::vector<std::string> versions = signed_release_versions(verified);
  if (versions.empty()) return fail("the signature names no release");
  for (const std::string& text : versions) {
    auto version = parse_version(text);
    if (version && compare_versions(version.value(), current) >= 0) return ok_status();
  }
  return fail("the signed release " + versions.front() + " is older than the running " +
              version_text(current));
}

// Reads the written file back (the same one: device and inode) and proves it.
Status verify_written_installer(const StagedFile& written, const std::string& signature,
                                const InstallerDownloadEnvironment& environment) {
  const int fd = ::open(written.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_dev != written.device || info.st_ino != written.inode) {
    ::close(fd);
    return fail("the written installer was replaced");
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* mapped = nullptr;
  if (size > 0) {
    mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
      const int error = errno;
      ::close(fd);
      return fail(std::strerror(error));
    }
  }
  const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(mapped), size);
  auto verified = verify_update_signature(bytes, ReleaseSignature(encode_base64(signature)),
                                          UpdatePublicKey(environment.public_key));
  if (mapped != nullptr) ::munmap(mapped, size);
  ::close(fd);
  if (!verified) return fail(format_updater_error(verified.error()));
  return check_signed_installer_release(verified.value(), environment.current_version);
}

}  // namespace

std::string installer_file_name_from_url(std::string_view address) {
  auto url = parse_url(address);
  if (!url || url.value().opaque_path || url.value().path.empty()) return kDefaultInstallerFileName;
  const std::string_view segment = trim_white_space(url.value().path.back());
  if (segment.empty() || segment.find("..") != std::string_view::npos ||
      segment.find_first_of("/\\:") != std::string_view::npos)
    return kDefaultInstallerFileName;
  return ends_with_exe(segment) ? std::string(segment) : std::string(segment) + ".exe";
}

std::uint32_t installer_download_percent(std::uint64_t written, std::uint64_t total) {
  if (total == 0) return 0;
  const double percent = std::floor(static_cast<double>(written) / static_cast<double>(total) * 100.0);
  if (!(percent > 0)) return 0;
  return percent >= 100 ? 100 : static_cast<std::uint32_t>(percent);
}

Url installer_signature_url(Url installer) {
  if (installer.opaque_path)
    *installer.opaque_path += ".minisig";
  else if (installer.path.empty())
    installer.path.push_back(".minisig");
  else
    installer.path.back() += ".minisig";
  installer.fragment.reset();
  return installer;
}

Result<std::string> download_and_open_installer(const std::string& url,
                                                const InstallerDownloadEnvironment& environment,
                                                const InstallerPercentSink& send_percent) {
  const std::string trimmed(trim_white_space(url));
  if (trimmed.empty()) return Error{"安装包下载地址为空"};
  if (!trimmed.starts_with("https://") && !trimmed.starts_with("http://")) return Error{"非法下载地址"};
  if (!trimmed.starts_with("https://") && !environment.allow_plain_http)
    return Error{"非法下载地址: the address must use https"};
  const std::string file_name = installer_file_name_from_url(trimmed);
  auto parsed = parse_url(trimmed);
  if (!parsed) return Error{"下载请求失败: builder error: " + parsed.error()};

  WrittenInstaller written;
  std::optional<std::string> failure;
  std::optional<std::uint64_t> total;
  std::uint64_t bytes_written = 0;
  std::optional<std::uint32_t> last_percent;

  auto on_head = [&](const PackageStreamHead& head) {
    if (head.status < 200 || head.status > 299) {
      failure = "下载失败: HTTP " + http_status_text(head.status);
      return false;
    }
    total = read_content_length(head.content_length);
    if (total && *total > environment.max_installer_bytes) {
      failure = too_large(environment.max_installer_bytes);
      return false;
    }
    auto base = environment.staging_base();
    if (!base) {
      failure = "创建临时文件失败: " + base.error().text;
      return false;
    }
    auto folder = create_private_temp_dir(base.value(), kFolderPrefix);
    if (!folder) {
      failure = "创建临时文件失败: " + folder.error().text;
      return false;
    }
    written.folder = folder.value();
    written.path = written.folder / file_name;
    written.fd = ::open(written.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (written.fd < 0) {
      failure = "创建临时文件失败: " + std::string(std::strerror(errno));
      written.path.clear();
      return false;
    }
    return true;
  };
  auto on_chunk = [&](std::string_view chunk) {
    // The chunk that would pass the cap is not written, and no more is read.
    if (chunk.size() > environment.max_installer_bytes - bytes_written) {
      failure = too_large(environment.max_installer_bytes);
      return false;
    }
    if (auto refused = write_chunk(written.fd, chunk)) {
      failure = std::move(refused);
      return false;
    }
    bytes_written += chunk.size();  // within the cap, so it cannot wrap
    if (total) {
      const std::uint32_t percent = installer_download_percent(bytes_written, *total);
      if (percent != last_percent) {
        send_percent(percent);
        last_percent = percent;
      }
    }
    return true;
  };

  const PackageStreamOutcome outcome =
      environment.stream(installer_request(parsed.value(), environment), on_head, on_chunk);
  if (failure) return Error{*failure};
  if (!outcome.head_arrived)
    return Error{"下载请求失败: " + outcome.error.value_or("the request ended without a response")};
  if (outcome.error) return Error{"下载中断: " + *outcome.error};

  // The installer needs exactly 0700, whatever the umask cut from the mode asked at creation.
  struct stat info {};
  if (::fchmod(written.fd, 0700) != 0 || ::fstat(written.fd, &info) != 0) return Error{write_failure(errno)};
  if (written.close_file() != 0) return Error{write_failure(errno)};
  const StagedFile staged{written.path, info.st_dev, info.st_ino};
  send_percent(100);

  auto signature = fetch_signature(parsed.value(), environment);
  if (!signature) return Error{kStartFailed + signature.error()};
  if (Status proved = verify_written_installer(staged, signature.value(), environment); !proved)
    return Error{kStartFailed + proved.error()};
  // What starts is what was written and proved: checked at the last moment.
  if (UpdaterStatus same = check_staged_file(staged, environment.uid); !same)
    return Error{kStartFailed + same.error().text};
  if (Status started = environment.start(staged.path, {}); !started)
    return Error{kStartFailed + started.error()};
  written.keep();
  return staged.path.string();
}

}  // namespace nolu::updater
