#include "installer_shell/executable_digest.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace nolu::installer_shell {
namespace {

namespace fs = std::filesystem;

// The digests of `bytes` fed in blocks cut at `cuts`.
ExecutableDigests digests_in_pieces(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  ExecutableDigester digester;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    digester.update(std::string_view(bytes).substr(from, cut - from));
    from = cut;
  }
  digester.update(std::string_view(bytes).substr(from));
  return digester.finish();
}

std::string with_marker(std::string_view marker) { return "head-" + std::string(marker) + "-tail"; }

std::string normalised_of(const std::string& shipped_file) {
  ExecutableDigester digester;
  std::string copy = shipped_file;
  for (std::size_t at = copy.find(shipped_bundle_marker()); at != std::string::npos;
       at = copy.find(shipped_bundle_marker(), at + 1))
    copy.replace(at, 27, normalised_bundle_marker());
  digester.update(copy);
  return digester.finish().raw;
}

TEST(ExecutableDigester, NormalisesAMarkerSplitAnywhereAcrossBlocks) {
  const std::string file = with_marker(shipped_bundle_marker());
  const std::string expected = normalised_of(file);
  const std::size_t marker_at = file.find(shipped_bundle_marker());
  for (std::size_t split = 1; split <= 26; ++split) {
    const ExecutableDigests digests = digests_in_pieces(file, {marker_at + split});
    EXPECT_EQ(digests.normalised, expected) << "split after " << split;
    EXPECT_NE(digests.raw, expected);
  }
  EXPECT_EQ(digests_in_pieces(file, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})
                .normalised,
            expected)
      << "byte by byte";
}

TEST(ExecutableDigester, FindsMarkersAtBothEndsAndTwice) {
  const std::string marker(shipped_bundle_marker());
  for (const std::string& file : {marker, marker + "rest", "rest" + marker, marker + "x" + marker}) {
    const std::string expected = normalised_of(file);
    EXPECT_EQ(digests_in_pieces(file, {}).normalised, expected) << file;
    EXPECT_EQ(digests_in_pieces(file, {file.size() / 2}).normalised, expected) << file;
    EXPECT_NE(digests_in_pieces(file, {}).raw, expected);
  }
}

// The peak resident memory of a child that digests `size` bytes of zero pages
// in one block (they take no memory of their own until something copies them).
long child_peak_growth_kib(std::size_t size) {
  int answer[2];
  if (::pipe(answer) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const auto peak = [] {
      std::ifstream status("/proc/self/status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
      return 0L;
    };
    void* block = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    const long before = peak();
    ExecutableDigester digester;
    digester.update(std::string_view(static_cast<const char*>(block), size));
    (void)digester.finish();
    const long grown = peak() - before;
    (void)!::write(answer[1], &grown, sizeof grown);
    ::_exit(0);
  }
  long grown = -1;
  ::close(answer[1]);
  (void)!::read(answer[0], &grown, sizeof grown);
  ::close(answer[0]);
  ::waitpid(pid, nullptr, 0);
  return grown;
}

TEST(ExecutableDigester, TakesALargeBlockWhereItLies) {
  const std::size_t size = std::size_t{256} << 20;
  const long grown = child_peak_growth_kib(size);
  ASSERT_GE(grown, 0);
  EXPECT_LT(grown, 16 * 1024) << "digesting a 256 MiB block grew the process by " << grown << " KiB";
}

TEST(ExecutableDigester, LeavesFilesWithoutTheShippedMarkerAlone) {
  const std::string marker(shipped_bundle_marker());
  for (const std::string& file :
       {std::string(), std::string("short"), marker.substr(0, 26), with_marker(normalised_bundle_marker())}) {
    const ExecutableDigests digests = digests_in_pieces(file, {});
    EXPECT_EQ(digests.raw, digests.normalised) << file;
  }
  EXPECT_EQ(digests_in_pieces("", {}).raw,
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(VerifyInstalledExecutable, AcceptsEitherDigestAndReportsEachFailure) {
  std::string pattern = (fs::temp_directory_path() / "nolu-verify-XXXXXX").string();
  const fs::path folder = ::mkdtemp(pattern.data());
  const std::string file = with_marker(shipped_bundle_marker());
  std::ofstream(folder / "NoluMoxle.exe", std::ios::binary) << file;
  const ExecutableDigests digests = digests_in_pieces(file, {});
  std::vector<std::string> lines;
  auto log = [&](std::string_view line) { lines.emplace_back(line); };
  auto outcome = [&](const fs::path& where, std::string_view expected) {
    Status status = verify_installed_executable(where, expected, log);
    return status.ok() ? std::string("ok") : status.error();
  };
  std::string upper = digests.normalised;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));

  EXPECT_EQ(outcome(folder, digests.normalised), "ok");
  EXPECT_EQ(outcome(folder, digests.raw), "ok");
  EXPECT_EQ(outcome(folder, upper), "ok");
  EXPECT_TRUE(lines.empty());

  EXPECT_EQ(outcome(folder, " " + digests.normalised.substr(1)), "INSTALL_FILE_REPLACE_FAILED");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "installed executable hash mismatch at " + (folder / "NoluMoxle.exe").string() +
                          ": expected= " + digests.normalised.substr(1) + " actual=" + digests.raw +
                          " normalized=" + digests.normalised);

  EXPECT_EQ(outcome(folder / "missing", digests.raw), "INSTALL_MAIN_BINARY_MISSING");
  fs::create_directories(folder / "dir" / "NoluMoxle.exe");
  EXPECT_EQ(outcome(folder / "dir", digests.raw), "INSTALL_FILE_REPLACE_FAILED");
  EXPECT_EQ(lines.back().rfind("cannot verify ", 0), 0u) << lines.back();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace nolu::installer_shell
