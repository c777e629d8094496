// Figures of the updater, run by tools/measure_updater.sh:
//   nolu_updater_probe check MANIFEST_URL COUNT
//     runs COUNT update checks (libcurl, the build's CA) and prints each one's
//     time in milliseconds, one a line;
//   nolu_updater_probe verify PACKAGE MINISIG PUBKEY VERSION
//     reads the package into memory, verifies it as a download would and
//     prints "verify_ms=<t> rss_before_kib=<n> peak_rss_kib=<n>".
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "updater/base64.h"
#include "updater/build_trust.h"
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

int check(const char* manifest_url, int count) {
  http_global_init();
  Updater updater;
  updater.endpoints = {parse_url(manifest_url).value()};
  updater.config.endpoints = updater.endpoints;
  updater.current_version = parse_version("1.0.4").value();
  updater.arch = "x86_64";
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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "check") return check(argv[2], std::stoi(args[2]));
  if (args.size() == 5 && args[0] == "verify") return verify(argv[2], argv[3], argv[4], argv[5]);
  std::fprintf(stderr, "usage: nolu_updater_probe check URL COUNT | verify PACKAGE MINISIG PUBKEY VERSION\n");
  return 2;
}
