#include "updater/url.h"

#include <string>

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

struct UrlCase {
  const char* input;
  const char* href;  // nullptr: refused with `error`
  const char* error = nullptr;
};

class ParseUrl : public testing::TestWithParam<UrlCase> {};

TEST_P(ParseUrl, normalises_or_names_the_fault) {
  const auto& c = GetParam();
  const auto url = parse_url(c.input);
  if (c.href) {
    ASSERT_TRUE(url.ok()) << c.input << ": " << url.error();
    EXPECT_EQ(url_text(url.value()), c.href) << c.input;
    // The serialised form reads back as itself.
    const auto again = parse_url(url_text(url.value()));
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(again.value(), url.value());
  } else {
    ASSERT_FALSE(url.ok()) << c.input << " gave " << url_text(url.value());
    EXPECT_EQ(url.error(), c.error) << c.input;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Normalised, ParseUrl,
    testing::Values(UrlCase{"https://example.com", "https://example.com/"},
                    UrlCase{"HTTPS://Example.COM:443/a/../b/./c", "https://example.com/b/c"},
                    UrlCase{"https://h/a/%2e%2E/b/%2e", "https://h/b/"},
                    UrlCase{"  https://h/ \n", "https://h/"}, UrlCase{"https://h/a\tb\r\nc", "https://h/abc"},
                    UrlCase{"http://h:80/", "http://h/"}, UrlCase{"https://h:0443/", "https://h/"},
                    UrlCase{"https://h:8443", "https://h:8443/"}, UrlCase{"http://h:443/", "http://h:443/"},
                    UrlCase{"https://user:pa:ss@h/", "https://user:pa%3Ass@h/"},
                    UrlCase{"https://a@b@h/", "https://a%40b@h/"},
                    UrlCase{"https://h/a b<>\"`", "https://h/a%20b%3C%3E%22%60"},
                    UrlCase{"https://h/?q='a b'#f g", "https://h/?q=%27a%20b%27#f%20g"},
                    UrlCase{"https://h/\xc3\xbc", "https://h/%C3%BC"},
                    UrlCase{"https:\\\\h\\a\\b", "https://h/a/b"}, UrlCase{"https:h/x", "https://h/x"},
                    UrlCase{"https:///h", "https://h/"}, UrlCase{"https://h./", "https://h./"},
                    UrlCase{"https://%65xample.com/", "https://example.com/"},
                    UrlCase{"https://B\xc3\xbc"
                            "cher.EXAMPLE/",
                            "https://xn--bcher-kva.example/"},
                    UrlCase{"https://xn--bcher-kva.example/", "https://xn--bcher-kva.example/"},
                    UrlCase{"https://under_score.example/", "https://under_score.example/"},
                    UrlCase{"https://0x7f.1/", "https://127.0.0.1/"},
                    UrlCase{"https://127.0.0.1:9/", "https://127.0.0.1:9/"},
                    UrlCase{"https://2130706433/", "https://127.0.0.1/"},
                    UrlCase{"https://017.0.0.1./", "https://15.0.0.1/"},
                    UrlCase{"https://[::1]:8443/", "https://[::1]:8443/"},
                    UrlCase{"https://[2001:DB8:0:0:1:0:0:1]/", "https://[2001:db8::1:0:0:1]/"},
                    UrlCase{"https://[1:0:0:2:0:0:0:3]/", "https://[1:0:0:2::3]/"},
                    UrlCase{"https://[::ffff:192.168.0.1]/", "https://[::ffff:c0a8:1]/"},
                    UrlCase{"https://[0:0:0:0:0:0:0:0]/", "https://[::]/"},
                    UrlCase{"file:///C:/x/../..", "file:///C:/"},
                    UrlCase{"file://localhost/etc", "file:///etc"}, UrlCase{"file:c:\\x", "file:///c:/x"},
                    UrlCase{"socks5://127.0.0.1:1080", "socks5://127.0.0.1:1080"},
                    UrlCase{"Foo://Host/%7b{}", "foo://Host/%7b%7B%7D"}, UrlCase{"mailto:a@b", "mailto:a@b"},
                    UrlCase{"foo:/a/../b", "foo:/b"}));

// Template braces: the path's are percent-encoded, the query's stay.
INSTANTIATE_TEST_SUITE_P(
    TemplateBraces, ParseUrl,
    testing::Values(
        UrlCase{"https://h/{{target}}/{{arch}}/{{current_version}}?b={{bundle_type}}&v={{current_version}}",
                "https://h/%7B%7Btarget%7D%7D/%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D"
                "?b={{bundle_type}}&v={{current_version}}"},
        UrlCase{"https://h/%7B%7Btarget%7D%7D", "https://h/%7B%7Btarget%7D%7D"},
        UrlCase{"https://h/a#{{x}}", "https://h/a#{{x}}"}));

INSTANTIATE_TEST_SUITE_P(
    Refused, ParseUrl,
    testing::Values(UrlCase{"", nullptr, "relative URL without a base"},
                    UrlCase{"example.com/x", nullptr, "relative URL without a base"},
                    UrlCase{"/update/latest.json", nullptr, "relative URL without a base"},
                    UrlCase{"1https://h", nullptr, "relative URL without a base"},
                    UrlCase{"https://", nullptr, "empty host"}, UrlCase{"https:///", nullptr, "empty host"},
                    UrlCase{"https://user@/", nullptr, "empty host"},
                    UrlCase{"https://:443/", nullptr, "empty host"},
                    UrlCase{"https://h:65536/", nullptr, "invalid port number"},
                    UrlCase{"https://h:99999999999999999999/", nullptr, "invalid port number"},
                    UrlCase{"https://h:8x/", nullptr, "invalid port number"},
                    UrlCase{"https://exa mple.com/", nullptr, "invalid domain character"},
                    UrlCase{"https://h%25/", nullptr, "invalid domain character"},
                    UrlCase{"https://ex%00ample/", nullptr, "invalid domain character"},
                    UrlCase{"https://\xc3\xbc b/", nullptr, "invalid domain character"},
                    UrlCase{"foo://exa mple/", nullptr, "invalid domain character"},
                    UrlCase{"https://256.0.0.1/", nullptr, "invalid IPv4 address"},
                    UrlCase{"https://1.2.3.4.5/", nullptr, "invalid IPv4 address"},
                    UrlCase{"https://1.2.3.09/", nullptr, "invalid IPv4 address"},
                    UrlCase{"https://[::1/", nullptr, "invalid IPv6 address"},
                    UrlCase{"https://[1:2:3:4:5:6:7:8:9]/", nullptr, "invalid IPv6 address"},
                    UrlCase{"https://[::1::2]/", nullptr, "invalid IPv6 address"},
                    UrlCase{"https://[::1.2.3]/", nullptr, "invalid IPv6 address"},
                    UrlCase{"https://xn--zz.example/", nullptr, "invalid international domain name"},
                    UrlCase{"https://\xe2\x98\x83\xe2\x80\xae.example/", nullptr,
                            "invalid international domain name"}));

TEST(Url, keeps_its_parts_apart) {
  const auto url = parse_url("https://u:p@Updates.Example:8443/app/{x}?a=1#top");
  ASSERT_TRUE(url.ok()) << url.error();
  EXPECT_EQ(url.value().scheme, "https");
  EXPECT_EQ(url.value().username, "u");
  EXPECT_EQ(url.value().password, "p");
  EXPECT_EQ(url.value().host, "updates.example");
  EXPECT_EQ(url.value().port, 8443);
  EXPECT_EQ(url.value().path, (std::vector<std::string>{"app", "%7Bx%7D"}));
  EXPECT_EQ(url.value().query, "a=1");
  EXPECT_EQ(url.value().fragment, "top");
}

TEST(Url, knows_its_special_schemes) {
  for (const char* scheme : {"http", "https", "ws", "wss", "ftp", "file"})
    EXPECT_TRUE(is_special_scheme(scheme));
  for (const char* scheme : {"HTTPS", "socks5", "mailto", ""}) EXPECT_FALSE(is_special_scheme(scheme));
}

}  // namespace
}  // namespace nolu::updater
