#include "installer_shell/payload_metadata.h"

#include <gtest/gtest.h>

#include <string>

namespace nolu::installer_shell {
namespace {

const std::string kDigest(64, 'a');

std::string outcome(const Result<std::string>& result) {
  return result.ok() ? result.value() : result.error();
}

TEST(ReadPayloadMetadata, AcceptsOnlySixtyFourHexDigits) {
  const std::string upper = "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789";
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {R"({"region":"global","version":"1.0.4","arch":"x64","tag":"","manufacturer":"fendral","sha256":"x","main_binary_sha256":")" +
           kDigest + "\"}",
       kDigest},
      {R"({"main_binary_sha256":")" + upper + R"(","region":1})", upper},
      {R"({"main_binary_sha256":")" + kDigest + "\"} \n\t\r", kDigest},
      {R"({"main_binary_sha256":")" + kDigest + "\"} x", "INSTALL_PAYLOAD_MISSING"},
      {R"({"main_binary_sha256":")" + kDigest.substr(1) + "\"}", "INSTALL_PAYLOAD_MISSING"},
      {R"({"main_binary_sha256":")" + kDigest + "a\"}", "INSTALL_PAYLOAD_MISSING"},
      {R"({"main_binary_sha256":")" + kDigest.substr(1) + "g\"}", "INSTALL_PAYLOAD_MISSING"},
      {R"({"main_binary_sha256":" )" + kDigest.substr(1) + "\"}", "INSTALL_PAYLOAD_MISSING"},
      {R"({"main_binary_sha256":")" + kDigest + R"(","main_binary_sha256":")" + kDigest + "\"}",
       "INSTALL_PAYLOAD_MISSING"},
      {R"({"main_binary_sha256":5})", "INSTALL_PAYLOAD_MISSING"},
      {R"({"sha256":")" + kDigest + "\"}", "INSTALL_PAYLOAD_MISSING"},
      {"[\"" + kDigest + "\"]", "INSTALL_PAYLOAD_MISSING"},
      {"not json", "INSTALL_PAYLOAD_MISSING"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(read_payload_metadata(c.text)), c.expected) << c.text;
}

}  // namespace
}  // namespace nolu::installer_shell
