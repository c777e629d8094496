#include "installer_shell/executable_digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/text.h"
#include "lib/storage/local_file_read.h"
#include "updater/platform_select.h"

namespace nolu::installer_shell {

namespace {

constexpr std::size_t kMarkerLength = 27;
constexpr std::size_t kCarry = kMarkerLength - 1;
constexpr std::size_t kReadBlock = 65'536;

struct Sha256 {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  Sha256() {
    if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
      throw std::runtime_error("SHA-256 unavailable");
  }
  ~Sha256() { EVP_MD_CTX_free(context); }
  void update(std::string_view bytes) { EVP_DigestUpdate(context, bytes.data(), bytes.size()); }
  std::string finish() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest.data(), &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
      text += kHex[digest[i] >> 4];
      text += kHex[digest[i] & 0x0F];
    }
    return text;
  }
};

std::string system_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::string_view shipped_bundle_marker() { return {updater::kBundleTypeMarker, kMarkerLength}; }

std::string normalised_bundle_marker() {
  std::string marker(shipped_bundle_marker());
  marker.replace(kMarkerLength - 3, 3, "NSS");
  return marker;
}

struct ExecutableDigester::State {
  Sha256 raw;
  Sha256 normalised;
  std::string window;
};

ExecutableDigester::ExecutableDigester() : state_(std::make_unique<State>()) {
  state_->window.reserve(kReadBlock + kMarkerLength);
}
ExecutableDigester::~ExecutableDigester() = default;

void ExecutableDigester::update(std::string_view block) {
  // A large block (the whole carried package) is taken where it lies, a read block at a time.
  while (block.size() > kReadBlock) {
    update(block.substr(0, kReadBlock));
    block.remove_prefix(kReadBlock);
  }
  state_->raw.update(block);
  std::string& window = state_->window;
  window.append(block);
  if (window.size() <= kCarry) return;
  const std::string_view shipped = shipped_bundle_marker();
  for (std::size_t p = 0; p + kMarkerLength <= window.size(); ++p) {
    if (window.compare(p, kMarkerLength, shipped) == 0) window.replace(p + kMarkerLength - 3, 3, "NSS");
  }
  state_->normalised.update(std::string_view(window).substr(0, window.size() - kCarry));
  window.erase(0, window.size() - kCarry);
}

ExecutableDigests ExecutableDigester::finish() {
  state_->normalised.update(state_->window);
  state_->window.clear();
  return {state_->raw.finish(), state_->normalised.finish()};
}

bool digest_matches(std::string_view expected, const ExecutableDigests& digests) {
  return equals_ignoring_case(expected, digests.raw) || equals_ignoring_case(expected, digests.normalised);
}

Status verify_executable_descriptor(int fd, const std::filesystem::path& path, std::string_view expected,
                                    const std::function<void(std::string_view)>& log) {
  ExecutableDigester digester;
  std::string block(kReadBlock, '\0');
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, block.data(), block.size(), offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      log("cannot read installed executable: " + system_error_text(errno));
      return fail("INSTALL_FILE_REPLACE_FAILED");
    }
    if (got == 0) break;
    digester.update(std::string_view(block.data(), static_cast<std::size_t>(got)));
    offset += got;
  }
  const ExecutableDigests digests = digester.finish();
  if (digest_matches(expected, digests)) return ok_status();
  log("installed executable hash mismatch at " + path.string() + ": expected=" + std::string(expected) +
      " actual=" + digests.raw + " normalized=" + digests.normalised);
  return fail("INSTALL_FILE_REPLACE_FAILED");
}

Status verify_installed_executable(const std::filesystem::path& folder, std::string_view expected,
                                   const std::function<void(std::string_view)>& log) {
  const std::filesystem::path program = folder / "NoluMoxle.exe";
  // Never waits: a FIFO in the program's place is refused like a folder.
  const int fd = open_regular_file(program);
  if (fd < 0) {
    const int code = errno;
    log("cannot verify " + program.string() + ": " + system_error_text(code));
    return fail(code == ENOENT || code == ENOTDIR ? "INSTALL_MAIN_BINARY_MISSING"
                                                  : "INSTALL_FILE_REPLACE_FAILED");
  }
  Status result = verify_executable_descriptor(fd, program, expected, log);
  ::close(fd);
  return result;
}

}  // namespace nolu::installer_shell
