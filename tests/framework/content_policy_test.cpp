// The program's content security policy travels in the page document; it
// must govern everything after it and leave other documents alone.
#include "framework/content_policy.h"

#include <gtest/gtest.h>

namespace nolu::framework {
namespace {

constexpr char kMeta[] = R"(<meta http-equiv="Content-Security-Policy" content="default-src 'self'">)";

TEST(ContentPolicy, SitsRightAfterTheCharsetBeforeAnyScript) {
  const std::string html =
      "<!doctype html><html><head>\n<meta charset=\"UTF-8\" />\n<script type=\"module\" src=\"/a.js\">"
      "</script></head><body></body></html>";
  const std::string served = apply_content_security_policy(html, "default-src 'self'");
  EXPECT_EQ(served, "<!doctype html><html><head>\n<meta charset=\"UTF-8\" />" + std::string(kMeta) +
                        "\n<script type=\"module\" src=\"/a.js\"></script></head><body></body></html>");
}

TEST(ContentPolicy, PlacementWithoutCharsetOrHead) {
  struct Case {
    std::string html, expected;
  };
  const std::vector<Case> cases = {
      {"<HTML><Head lang=x><title>t</title></Head></HTML>",
       "<HTML><Head lang=x>" + std::string(kMeta) + "<title>t</title></Head></HTML>"},
      // "<header>" is not the head; a charset in the body does not count.
      {"<body><header><meta charset=utf-8></header></body>",
       std::string(kMeta) + "<body><header><meta charset=utf-8></header></body>"},
      {"", kMeta},
  };
  for (const Case& c : cases)
    EXPECT_EQ(apply_content_security_policy(c.html, "default-src 'self'"), c.expected);
}

TEST(ContentPolicy, EmptyPolicyLeavesTheDocumentAlone) {
  const std::string html = "<html><head><meta charset=\"UTF-8\"></head></html>";
  EXPECT_EQ(apply_content_security_policy(html, ""), html);
}

TEST(ContentPolicy, PolicyTextCannotLeaveItsAttribute) {
  const std::string served = apply_content_security_policy("<head></head>", R"(img-src "x"><script>)");
  EXPECT_EQ(
      served,
      R"(<head><meta http-equiv="Content-Security-Policy" content="img-src &quot;x&quot;>&lt;script>"></head>)");
}

}  // namespace
}  // namespace nolu::framework
