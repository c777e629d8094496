#include "framework/plugins/instance_rules.h"

#include <gtest/gtest.h>

namespace nolu::framework {
namespace {

TEST(InstanceNames, stay_short_and_differ_per_identifier) {
  const std::string long_identifier(500, 'x');
  for (const std::string identifier :
       {"com.fendral.nolumoxle.global", "com.fendral.nolumoxle.cn", "", long_identifier.c_str()}) {
    EXPECT_LE(instance_socket_name(identifier).size(), 32u) << identifier;
    EXPECT_EQ(instance_socket_name(identifier), instance_socket_name(identifier));
    EXPECT_NE(instance_socket_name(identifier), instance_lock_name(identifier));
    EXPECT_EQ(instance_socket_name(identifier).find('/'), std::string::npos);
  }
  EXPECT_NE(instance_socket_name("com.fendral.nolumoxle.global"),
            instance_socket_name("com.fendral.nolumoxle.cn"));
}

TEST(InstanceFolder, runtime_folder_else_a_private_one_under_the_temporary_folder_then_the_cache) {
  struct Case {
    const char* runtime;
    const char* temp;
    std::string cache;
    std::string path;
    bool create;
    std::string fallback;
  } cases[] = {{"/run/user/1000", "/var/tmp", "/home/u/.cache", "/run/user/1000", false, ""},
               {nullptr, "/var/tmp", "/home/u/.cache", "/var/tmp/nolu-instance-1000", true,
                "/home/u/.cache/nolu-instance-1000"},
               {"", "/var/tmp/", "/home/u/.cache/", "/var/tmp/nolu-instance-1000", true,
                "/home/u/.cache/nolu-instance-1000"},
               {"relative/runtime", nullptr, "", "/tmp/nolu-instance-1000", true, ""},
               {nullptr, "relative", "relative/cache", "/tmp/nolu-instance-1000", true, ""},
               {nullptr, "/", "/", "/nolu-instance-1000", true, ""}};
  for (const auto& c : cases) {
    auto choice = instance_folder_choice(c.runtime, c.temp, c.cache, 1000);
    EXPECT_EQ(choice.path, c.path) << (c.runtime ? c.runtime : "(unset)");
    EXPECT_EQ(choice.create, c.create) << choice.path;
    EXPECT_EQ(choice.fallback, c.fallback) << choice.path;
  }
}

TEST(InstanceFolder, the_cache_folder_follows_the_xdg_rule) {
  struct Case {
    const char* cache_home;
    const char* home;
    std::string folder;
  } cases[] = {{"/var/cache/u", "/home/u", "/var/cache/u"},
               {"/var/cache/u/", "/home/u", "/var/cache/u"},
               {nullptr, "/home/u", "/home/u/.cache"},
               {"", "/home/u/", "/home/u/.cache"},
               {"relative", "/home/u", "/home/u/.cache"},
               {nullptr, "/", "/.cache"},
               {nullptr, nullptr, ""},
               {nullptr, "relative", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(user_cache_folder(c.cache_home, c.home), c.folder) << (c.cache_home ? c.cache_home : "(unset)");
}

TEST(InstanceFolder, only_a_real_folder_of_ours_closed_to_others_is_used) {
  struct Case {
    FolderFacts facts;
    const char* error;  // empty: accepted
  } cases[] = {{{false, true, 1000, 0700}, ""},
               {{false, true, 1000, 0500}, ""},
               {{true, false, 1000, 0777}, "/f is a link"},
               {{false, false, 1000, 0600}, "/f is not a folder"},
               {{false, true, 0, 0700}, "/f belongs to user 0, not to us"},
               {{false, true, 1000, 0755}, "/f is open to other users (mode 0755)"},
               {{false, true, 1000, 0701}, "/f is open to other users (mode 0701)"},
               {{false, true, 1000, 01770}, "/f is open to other users (mode 1770)"}};
  for (const auto& c : cases) {
    Status checked = check_instance_folder("/f", c.facts, 1000);
    EXPECT_EQ(checked ? std::string() : checked.error(), c.error);
  }
}

TEST(HandOverLine, round_trips_and_replaces_bytes_that_are_not_utf8) {
  HandOver start{{"/opt/NoluMoxle", "nolu-buddy://auth/callback?code=a\"b\\c", "ünï"}, "/home/u"};
  std::string line = encode_hand_over(start);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(parse_hand_over(std::string_view(line).substr(0, line.size() - 1)), start);

  std::string odd = encode_hand_over({{"a\xff"}, "/"});
  auto parsed = parse_hand_over(std::string_view(odd).substr(0, odd.size() - 1));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->args, std::vector<std::string>{"a\xEF\xBF\xBD"});
}

TEST(HandOverLine, anything_but_the_exact_shape_is_refused) {
  const std::string deep(kMaxHandOverLine - 1, '[');
  for (const std::string line :
       {"", "not json", "[]", "{\"args\": [], \"cwd\": 1}", "{\"args\": {}, \"cwd\": \"/\"}",
        "{\"args\": [1], \"cwd\": \"/\"}", "{\"args\": []}", "{\"args\": [], \"cwd\": \"/\", \"more\": 1}",
        deep.c_str()})
    EXPECT_FALSE(parse_hand_over(line).has_value()) << line.substr(0, 40);
  EXPECT_TRUE(parse_hand_over("{\"args\": [], \"cwd\": \"\"}").has_value());
  // Brackets inside texts are not nesting.
  auto bracketed = parse_hand_over("{\"args\": [\"[[[{\\\"\", \"]}\"], \"cwd\": \"{{\"}");
  ASSERT_TRUE(bracketed.has_value());
  EXPECT_EQ(bracketed->args, (std::vector<std::string>{"[[[{\"", "]}"}));
}

TEST(HandOverLine, reader_takes_the_first_line_up_to_its_limit) {
  HandOverLineReader split(16);
  EXPECT_EQ(split.feed("{\"a\""), HandOverLineReader::State::incomplete);
  EXPECT_EQ(split.feed(":1}\nrest"), HandOverLineReader::State::complete);
  EXPECT_EQ(split.feed("more\n"), HandOverLineReader::State::complete);
  EXPECT_EQ(split.line(), "{\"a\":1}");

  HandOverLineReader exact(8);  // the limit counts the "\n"
  EXPECT_EQ(exact.feed("1234567\n"), HandOverLineReader::State::complete);
  HandOverLineReader over(8);
  EXPECT_EQ(over.feed("1234"), HandOverLineReader::State::incomplete);
  EXPECT_EQ(over.feed("5678"), HandOverLineReader::State::too_long);
  EXPECT_EQ(over.feed("\n"), HandOverLineReader::State::too_long);
}

}  // namespace
}  // namespace nolu::framework
