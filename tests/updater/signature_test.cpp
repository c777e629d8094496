#include "updater/signature.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "updater/base64.h"

namespace nolu::updater {

// A swapped signature and key must not compile.
static_assert(!std::is_invocable_v<decltype(&verify_update_signature), std::span<const std::uint8_t>,
                                   const UpdatePublicKey&, const ReleaseSignature&>);
static_assert(!std::is_convertible_v<std::string, ReleaseSignature>);
static_assert(!std::is_convertible_v<std::string, UpdatePublicKey>);
static_assert(!std::is_convertible_v<ReleaseSignature, UpdatePublicKey>);

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Keys and signatures are made by Debian's minisign for each run; no private
// key is kept anywhere but this run's temporary folder.
class MinisignFixtures : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "nolu-minisign-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = new fs::path(pattern);
    package_ = new std::string();
    for (int i = 0; i < 200'000; ++i) package_->push_back(static_cast<char>((i * 7919) >> 3));
    write_file(*dir_ / "package", *package_);
    ok_ = make_key("a") && make_key("b") && sign("a", "ed.minisig", "version:1.0.5", false) &&
          sign("a", "legacy.minisig", "version:1.0.5", true) &&
          sign("b", "other-key.minisig", "version:1.0.5", false) &&
          sign("a", "old-release.minisig", "version:1.0.3", false) &&
          sign("a", "tokens.minisig", "channel:stable\tversion:1.0.5 build:42", false) &&
          sign("a", "no-version.minisig", "timestamp:1700000000", false);
  }

  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*dir_, ignored);
    delete dir_;
    delete package_;
  }

  void SetUp() override {
    ASSERT_TRUE(ok_) << "minisign could not make the fixtures (is Debian's minisign installed?)";
  }

  static bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }

  static bool make_key(const std::string& name) {
    return run("minisign -G -W -p '" + (*dir_ / (name + ".pub")).string() + "' -s '" +
               (*dir_ / (name + ".key")).string() + "'");
  }

  static bool sign(const std::string& key, const std::string& out, const std::string& comment, bool legacy) {
    return run(std::string("minisign -S") + (legacy ? " -l" : "") + " -s '" +
               (*dir_ / (key + ".key")).string() + "' -x '" + (*dir_ / out).string() + "' -t '" + comment +
               "' -m '" + (*dir_ / "package").string() + "'");
  }

  static std::string text(const std::string& name) { return read_file(*dir_ / name); }
  static ReleaseSignature signature(const std::string& name) {
    return ReleaseSignature(encode_base64(text(name)));
  }
  static UpdatePublicKey key(const std::string& name) {
    return UpdatePublicKey(encode_base64(text(name + ".pub")));
  }
  static const std::string& package() { return *package_; }

  static std::string error_of(const std::string& package, const ReleaseSignature& signature,
                              const UpdatePublicKey& public_key) {
    const auto verified = verify_update_signature(bytes_of(package), signature, public_key);
    EXPECT_FALSE(verified.ok()) << "accepted";
    return verified.ok() ? std::string() : format_updater_error(verified.error());
  }

  // The signature text with one line replaced.
  static std::string with_line(std::string signature_text, std::size_t index, const std::string& line) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < signature_text.size()) {
      const std::size_t end = signature_text.find('\n', start);
      lines.push_back(signature_text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    lines.at(index) = line;
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
  }

  static std::string signature_line(const std::string& name) {
    const std::string t = text(name);
    const std::size_t start = t.find('\n') + 1;
    return t.substr(start, t.find('\n', start) - start);
  }

  static inline fs::path* dir_ = nullptr;
  static inline std::string* package_ = nullptr;
  static inline bool ok_ = false;
};

TEST_F(MinisignFixtures, fixtures_cover_both_algorithms) {
  EXPECT_EQ(decode_base64(signature_line("ed.minisig")).value().substr(0, 2), "ED");
  EXPECT_EQ(decode_base64(signature_line("legacy.minisig")).value().substr(0, 2), "Ed");
}

TEST_F(MinisignFixtures, accepts_prehashed_and_legacy_signatures_of_the_key) {
  for (const char* name : {"ed.minisig", "legacy.minisig"}) {
    const auto verified = verify_update_signature(bytes_of(package()), signature(name), key("a"));
    ASSERT_TRUE(verified.ok()) << name << ": " << format_updater_error(verified.error());
    EXPECT_EQ(verified.value().trusted_comment, "version:1.0.5") << name;
  }
}

TEST_F(MinisignFixtures, one_changed_package_byte_fails_verification) {
  std::string changed = package();
  changed[changed.size() / 2] ^= 0x01;
  for (const char* name : {"ed.minisig", "legacy.minisig"}) {
    EXPECT_EQ(error_of(changed, signature(name), key("a")), "The signature verification failed") << name;
  }
  EXPECT_EQ(error_of(package() + "x", signature("ed.minisig"), key("a")),
            "The signature verification failed");
}

TEST_F(MinisignFixtures, one_changed_trusted_comment_character_fails_verification) {
  const std::string changed = with_line(text("ed.minisig"), 2, "trusted comment: version:1.0.6");
  EXPECT_EQ(error_of(package(), ReleaseSignature(encode_base64(changed)), key("a")),
            "The signature verification failed");
}

TEST_F(MinisignFixtures, another_key_is_named_before_any_arithmetic) {
  EXPECT_EQ(error_of(package(), signature("other-key.minisig"), key("a")),
            "The signature was created with a different key than the one provided");
  EXPECT_EQ(error_of(package(), signature("ed.minisig"), key("b")),
            "The signature was created with a different key than the one provided");
}

TEST_F(MinisignFixtures, truncated_or_malformed_minisign_data_is_invalid_encoding) {
  const std::string full = text("ed.minisig");
  const std::string line = signature_line("ed.minisig");
  const std::vector<std::string> broken = {
      "",                                                        // empty signature text
      full.substr(0, full.find('\n', full.find('\n') + 1) + 1),  // two lines only
      full.substr(0, full.size() / 2),                           // cut inside the trusted comment or after
      with_line(full, 1, line.substr(0, line.size() - 4)),       // signature line too short
      with_line(full, 1, line + "AAAA"),                         // too long
      with_line(full, 1, line.substr(0, 10) + "!" + line.substr(11)),  // not base64
      with_line(full, 2, "untrusted comment: version:1.0.5"),          // no trusted-comment prefix
      with_line(full, 3, "AAAA"),                                      // global signature too short
  };
  for (const auto& text : broken) {
    EXPECT_EQ(error_of(package(), ReleaseSignature(encode_base64(text)), key("a")),
              "Invalid encoding in minisign data")
        << text;
  }
  EXPECT_EQ(error_of(package(), ReleaseSignature(""), key("a")), "Invalid encoding in minisign data");
  const std::string pub = text("a.pub");
  EXPECT_EQ(error_of(package(), signature("ed.minisig"),
                     UpdatePublicKey(encode_base64(pub.substr(0, pub.find('\n'))))),
            "Invalid encoding in minisign data");
}

TEST_F(MinisignFixtures, unknown_algorithm_is_not_supported) {
  std::string decoded = decode_base64(signature_line("ed.minisig")).value();
  decoded[1] = 'X';
  const std::string changed = with_line(text("ed.minisig"), 1, encode_base64(decoded));
  EXPECT_EQ(error_of(package(), ReleaseSignature(encode_base64(changed)), key("a")),
            "This signature algorithm is not supported by this implementation");
}

TEST_F(MinisignFixtures, crlf_line_ends_read_like_lf) {
  auto crlf = [](std::string s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  const auto verified = verify_update_signature(bytes_of(package()),
                                                ReleaseSignature(encode_base64(crlf(text("legacy.minisig")))),
                                                UpdatePublicKey(encode_base64(crlf(text("a.pub")))));
  ASSERT_TRUE(verified.ok()) << format_updater_error(verified.error());
  EXPECT_EQ(verified.value().trusted_comment, "version:1.0.5");
}

TEST_F(MinisignFixtures, texts_that_are_not_base64_or_not_utf8_fail_before_minisign) {
  const auto raw =
      verify_update_signature(bytes_of(package()), ReleaseSignature(text("ed.minisig")), key("a"));
  ASSERT_FALSE(raw.ok());
  EXPECT_EQ(raw.error().kind, UpdaterErrorKind::Base64Decode);
  EXPECT_EQ(format_updater_error(raw.error()), "Invalid symbol 32, offset 9.");

  const std::string not_text = encode_base64(std::string("\xff\xfe key", 6));
  const auto bad_key =
      verify_update_signature(bytes_of(package()), ReleaseSignature("!"), UpdatePublicKey(not_text));
  ASSERT_FALSE(bad_key.ok());
  EXPECT_EQ(bad_key.error().kind, UpdaterErrorKind::SignatureNotText);
  EXPECT_NE(format_updater_error(bad_key.error()).find("The signature " + not_text + " could not be decoded"),
            std::string::npos);

  EXPECT_EQ(decode_base64_text("Zg").error().kind, UpdaterErrorKind::Base64Decode);
  EXPECT_EQ(decode_base64_text("Zm9v").value(), "foo");
}

struct ReleaseCase {
  const char* signature;
  const char* version;
  bool accepted;
};

class ReleaseBinding : public MinisignFixtures, public testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseBinding, package_belongs_to_the_offered_release) {
  const auto& c = GetParam();
  const UpdaterStatus status =
      verify_release_package(bytes_of(package()), signature(c.signature), key("a"), c.version);
  if (c.accepted) {
    EXPECT_TRUE(status.ok()) << format_updater_error(status.error());
  } else {
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(format_updater_error(status.error()),
              std::string("The signature does not belong to release ") + c.version);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReleaseBinding,
                         testing::Values(ReleaseCase{"ed.minisig", "1.0.5", true},
                                         ReleaseCase{"legacy.minisig", "1.0.5", true},
                                         ReleaseCase{"tokens.minisig", "1.0.5", true},
                                         ReleaseCase{"old-release.minisig", "1.0.5", false},
                                         ReleaseCase{"ed.minisig", "1.0.50", false},
                                         ReleaseCase{"ed.minisig", "1.0", false},
                                         ReleaseCase{"no-version.minisig", "1.0.5", false}));

TEST_F(MinisignFixtures, a_failed_verification_is_reported_before_the_release) {
  std::string changed = package();
  changed[0] ^= 0x80;
  const UpdaterStatus status =
      verify_release_package(bytes_of(changed), signature("old-release.minisig"), key("a"), "1.0.5");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(format_updater_error(status.error()), "The signature verification failed");
}

}  // namespace
}  // namespace nolu::updater
