#pragma once

// A private temporary folder for the shells' debug logs: TMPDIR points into
// it for the test's length, and the log files can be read back.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace nolu::setup_shells::testing_support {

class ShellLogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("nolu-shell-log-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    if (const char* previous = std::getenv("TMPDIR")) previous_tmpdir_ = previous;
    ::setenv("TMPDIR", root_.c_str(), 1);
  }
  void TearDown() override {
    if (previous_tmpdir_)
      ::setenv("TMPDIR", previous_tmpdir_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path folder() const {
    return root_ / ("NoluMoxleInstaller-" + std::to_string(::getuid()));
  }

  std::string log(const std::string& name) const {
    std::ifstream in(folder() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  /// The log's lines without their time stamps.
  std::string messages(const std::string& name) const {
    std::string out;
    const std::string text = log(name);
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      const std::string stamp_end = " } ";
      if (line.rfind("SystemTime { intervals: ", 0) == 0)
        line = line.substr(line.find(stamp_end) + stamp_end.size());
      out += line + "\n";
      start = end + 1;
    }
    return out;
  }

  std::filesystem::path root_;

 private:
  static inline int counter_ = 0;
  std::optional<std::string> previous_tmpdir_;
};

}  // namespace nolu::setup_shells::testing_support
