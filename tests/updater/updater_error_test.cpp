#include "updater/updater_error.h"

#include <string>

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

using enum UpdaterErrorKind;

struct MessageCase {
  UpdaterError error;
  std::string message;
};

class UpdaterErrorMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(UpdaterErrorMessage, formats_its_kind) {
  EXPECT_EQ(format_updater_error(GetParam().error), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UpdaterErrorMessage,
    testing::Values(
        MessageCase{updater_error(NoEndpoints), "Updater does not have any endpoints set."},
        MessageCase{updater_error(NoValidRelease), "Could not fetch a valid release JSON from the remote"},
        MessageCase{updater_error(ExtractPathUnknown), "Failed to determine updater package extract path."},
        MessageCase{updater_error(BinaryNotInArchive),
                    "binary for the current target not found in the archive"},
        MessageCase{updater_error(InvalidPackageFormat), "invalid updater binary format"},
        MessageCase{updater_error(DateFormat), "Failed to format date"},
        MessageCase{updater_error(InsecureEndpoint),
                    "The configured updater endpoint must use a secure protocol like `https`."},
        // The header kinds never name the header, whatever they carry.
        MessageCase{updater_error(BadHeaderValue, "X-Trace"), "failed to parse header value"},
        MessageCase{updater_error(BadHeaderName, "X Trace"), "invalid HTTP header name"},
        MessageCase{updater_error(RequestBuild, "invalid HTTP header name"), "invalid HTTP header name"},
        // Wrapped errors show their own text and nothing else.
        MessageCase{updater_error(Io, "No such file or directory"), "No such file or directory"},
        MessageCase{updater_error(Json, "missing field `version`"), "missing field `version`"},
        MessageCase{updater_error(InvalidUrl, "empty host"), "empty host"},
        MessageCase{updater_error(HttpClient, "Timeout was reached"), "Timeout was reached"},
        MessageCase{updater_error(SignatureRejected, "The signature verification failed"),
                    "The signature verification failed"},
        MessageCase{updater_error(Base64Decode, "Invalid padding"), "Invalid padding"},
        MessageCase{updater_error(Archive, "Not a zip archive"), "Not a zip archive"},
        MessageCase{updater_error(Framework, "The resource id 7 is invalid."),
                    "The resource id 7 is invalid."},
        MessageCase{updater_error(Io, ""), ""},
        // Templates take the carried text as it is.
        MessageCase{updater_error(PlatformNotFound, "windows-x86_64-msi"),
                    "the platform `windows-x86_64-msi` was not found in the response `platforms` object"},
        MessageCase{updater_error(PlatformNotFound, ""),
                    "the platform `` was not found in the response `platforms` object"},
        MessageCase{updater_error(Network, "Download request failed with status: 404 Not Found"),
                    "`Download request failed with status: 404 Not Found`"},
        MessageCase{updater_error(SignatureNotForRelease, "1.0.5"),
                    "The signature does not belong to release 1.0.5"},
        MessageCase{no_fallback_platform({}),
                    "None of the fallback platforms `[]` were found in the response "
                    "`platforms` object"},
        MessageCase{
            no_fallback_platform({"windows-x86_64"}),
            "None of the fallback platforms `[\"windows-x86_64\"]` were found in the response `platforms` "
            "object"},
        MessageCase{
            no_fallback_platform({"windows-x86_64-nsis", "windows-x86_64"}),
            "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were found in "
            "the response `platforms` object"},
        MessageCase{
            no_fallback_platform({"a\"b\\c\n"}),
            "None of the fallback platforms `[\"a\\\"b\\\\c\\n\"]` were found in the response `platforms` "
            "object"}));

TEST(UpdaterError, signature_not_text_quotes_the_text_and_names_no_tool) {
  const std::string message = format_updater_error(updater_error(SignatureNotText, "4pyTIMOgIGxhIG1vZGU="));
  const std::string first =
      "The signature 4pyTIMOgIGxhIG1vZGU= could not be decoded, please check if it is a valid base64 "
      "string. ";
  ASSERT_EQ(message.substr(0, first.size()), first);
  const std::string second = message.substr(first.size());
  EXPECT_NE(second.find(".sig"), std::string::npos) << second;
  EXPECT_EQ(second.back(), '.');
}

TEST(UpdaterError, leaves_as_a_plain_json_string) {
  const nlohmann::json reply = updater_error_to_json(
      updater_error(Network, "Download request failed with status: 599 <unknown status code>"));
  ASSERT_TRUE(reply.is_string());
  EXPECT_EQ(reply.get<std::string>(), "`Download request failed with status: 599 <unknown status code>`");
  EXPECT_EQ(updater_error_to_config_error(updater_error(InsecureEndpoint)).text,
            "The configured updater endpoint must use a secure protocol like `https`.");
}

}  // namespace
}  // namespace nolu::updater
