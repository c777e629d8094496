// Figures of the updater, run by tools/measure_updater.sh:
//   nolu_updater_probe check MANIFEST_URL COUNT
//     runs COUNT update checks (libcurl, the build's CA) and prints each one's
//     time in milliseconds, one a line;
//   nolu_updater_probe verify PACKAGE MINISIG PUBKEY VERSION
//     reads the package into memory, verifies it as a download would and
//     prints "verify_ms=<t> rss_before_kib=<n> peak_rss_kib=<n>";
//   nolu_updater_probe download MANIFEST_URL
//     checks, then downloads and verifies the release's package as the
//     download command does and prints "download_ms=<t> bytes=<n>
//     rss_before_kib=<n> peak_rss_kib=<n>";
//   nolu_updater_probe install PACKAGE
//     stages PACKAGE (an executable) as the install step does, starts it and
//     prints "start_ms=<wall-clock ms when the start was asked>"; with
//     "spawn PROGRAM" the program is started directly instead.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "updater/base64.h"
#include "updater/build_trust.h"
#include "updater/install_command.h"
#include "updater/package_download.h"
#include "updater/package_staging.h"
#include "updater/signature.h"
#include "updater/update_check.h"

namespace {

using namespace nolu::updater;
using Clock = std::chrono::steady_clock;

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Read at its exact size, so that the memory figures hold the package once.
std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

Updater probe_updater(const char* manifest_url) {
  Updater updater;
  updater.endpoints = {parse_url(manifest_url).value()};
  updater.config.endpoints = updater.endpoints;
  updater.current_version = parse_version("1.0.4").value();
  updater.arch = "x86_64";
  if (auto key = build_update_public_key()) updater.config.pubkey = *key;
  return updater;
}

int check(const char* manifest_url, int count) {
  http_global_init();
  const Updater updater = probe_updater(manifest_url);
  CheckEnvironment environment;
  environment.extra_ca_pem = std::string(build_trusted_certificates());
  for (int i = 0; i < count; ++i) {
    const auto started = Clock::now();
    auto result = updater_check(updater, environment);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (!result.ok()) {
      std::fprintf(stderr, "check failed: %s\n", format_updater_error(result.error()).c_str());
      return 1;
    }
    std::printf("%.3f\n", ms);
  }
  return 0;
}

int verify(const char* package_path, const char* signature_path, const char* key_path, const char* version) {
  const std::string package = read_file(package_path);
  const ReleaseSignature signature(encode_base64(read_file(signature_path)));
  const UpdatePublicKey key(encode_base64(read_file(key_path)));
  const long before = peak_rss_kib();
  const auto started = Clock::now();
  auto verified = verify_release_package(
      {reinterpret_cast<const std::uint8_t*>(package.data()), package.size()}, signature, key, version);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  if (!verified.ok()) {
    std::fprintf(stderr, "verification failed: %s\n", format_updater_error(verified.error()).c_str());
    return 1;
  }
  std::printf("verify_ms=%.1f rss_before_kib=%ld peak_rss_kib=%ld\n", ms, before, peak_rss_kib());
  return 0;
}

int download(const char* manifest_url) {
  http_global_init();
  CheckEnvironment check_environment;
  check_environment.extra_ca_pem = std::string(build_trusted_certificates());
  auto found = updater_check(probe_updater(manifest_url), check_environment);
  if (!found.ok() || !found.value()) {
    std::fprintf(stderr, "no update found\n");
    return 1;
  }
  DownloadEnvironment environment;
  environment.extra_ca_pem = check_environment.extra_ca_pem;
  const long before = peak_rss_kib();
  const auto started = Clock::now();
  auto bytes = download_update_package(*found.value(), environment, [](const DownloadEvent&) {});
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  if (!bytes.ok()) {
    std::fprintf(stderr, "download failed: %s\n", format_updater_error(bytes.error()).c_str());
    return 1;
  }
  std::printf("download_ms=%.1f bytes=%zu rss_before_kib=%ld peak_rss_kib=%ld\n", ms, bytes.value().size(),
              before, peak_rss_kib());
  return 0;
}

long long wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int install(const char* package_path) {
  const std::string package = read_file(package_path);
  Update update;
  update.app_name = "Nolu Moxle";
  update.version = "1.0.5";
  update.installer_args = {"/OTAEXE=\"/opt/nolu/NoluMoxle.exe\""};
  InstallEnvironment environment;
  environment.uid = ::getuid();
  environment.staging_base = [uid = environment.uid] {
    const char* tmpdir = std::getenv("TMPDIR");
    return installer_temp_folder(tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt, uid);
  };
  environment.start = spawn_detached;
  environment.exit_program = [] {};
  const long long asked = wall_ms();
  auto installed = install_update(
      update, {reinterpret_cast<const std::uint8_t*>(package.data()), package.size()}, environment);
  if (!installed.ok()) {
    std::fprintf(stderr, "install failed: %s\n", format_updater_error(installed.error()).c_str());
    return 1;
  }
  std::printf("start_ms=%lld\n", asked);
  return 0;
}

int spawn(const char* program) {
  const long long asked = wall_ms();
  if (auto started = spawn_detached(program, {}); !started) {
    std::fprintf(stderr, "spawn failed: %s\n", started.error().c_str());
    return 1;
  }
  std::printf("start_ms=%lld\n", asked);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "check") return check(argv[2], std::stoi(args[2]));
  if (args.size() == 2 && args[0] == "download") return download(argv[2]);
  if (args.size() == 2 && args[0] == "install") return install(argv[2]);
  if (args.size() == 2 && args[0] == "spawn") return spawn(argv[2]);
  if (args.size() == 5 && args[0] == "verify") return verify(argv[2], argv[3], argv[4], argv[5]);
  std::fprintf(stderr,
               "usage: nolu_updater_probe check URL COUNT | verify PACKAGE MINISIG PUBKEY VERSION | download "
               "URL | install PACKAGE | spawn PROGRAM\n");
  return 2;
}
