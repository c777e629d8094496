// Prints, as one JSON object, what this build trusts for updates and which of
// the test hooks named on the command line it reads (each set beforehand by
// the caller): {"testHooks", "testTrust", "note", "updateKey", "certificates", "hooks"}.
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "build_kind/build_kind.h"
#include "updater/build_trust.h"

int main(int argc, char** argv) {
  nlohmann::ordered_json report;
  report["testHooks"] = nolu::kBuildReadsTestHooks;
  report["testTrust"] = nolu::kBuildTrustsTestKeys;
  report["note"] = nolu::test_build_note();
  const auto key = nolu::updater::build_update_public_key();
  report["updateKey"] = key ? nlohmann::json(*key) : nlohmann::json(nullptr);
  const std::string_view pem = nolu::updater::build_trusted_certificates();
  std::size_t certificates = 0;
  for (std::size_t at = pem.find("-----BEGIN CERTIFICATE-----"); at != std::string_view::npos;
       at = pem.find("-----BEGIN CERTIFICATE-----", at + 1))
    ++certificates;
  report["certificates"] = certificates;
  nlohmann::ordered_json hooks = nlohmann::ordered_json::object();
  for (int i = 1; i < argc; ++i) {
    const auto value = nolu::test_hook(argv[i]);
    hooks[argv[i]] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
  }
  report["hooks"] = hooks;
  std::printf("%s\n", report.dump().c_str());
  return 0;
}
