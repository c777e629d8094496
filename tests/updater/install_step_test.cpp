// The install step on a fake starter: package kinds by their leading bytes,
// the zip guard, staging in a private folder, and the order start, hook, exit
// with nothing after a failed start.
#include "updater/install_step.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "updater/install_command.h"
#include "updater/package_staging.h"

namespace nolu::updater {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PackageSniff, LeadingBytesDecideTheKind) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    PackageFormat format;
  };
  const std::vector<Case> cases = {
      {{}, PackageFormat::Unknown},
      {bytes_of({0x4D}), PackageFormat::Unknown},
      {bytes_of({0x4D, 0x5A}), PackageFormat::Executable},
      {bytes_of({0x7F, 0x45, 0x4C, 0x46, 2, 1}), PackageFormat::Elf},
      {bytes_of({0x7F, 0x45, 0x4C}), PackageFormat::Unknown},
      {bytes_of({0x50, 0x4B, 0x03, 0x04}), PackageFormat::Zip},
      {bytes_of({0x50, 0x4B, 0x05, 0x06}), PackageFormat::Zip},
      {bytes_of({0x50, 0x4B, 0x07, 0x08}), PackageFormat::Zip},
      {bytes_of({0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04}), PackageFormat::Zip},
      {bytes_of({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}), PackageFormat::CompoundFile},
      {bytes_of({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}), PackageFormat::Unknown},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(sniff_package(cases[i].bytes), cases[i].format) << i;
}

class InstallStep : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "nolu-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    base_ = dir_ / "private";
    fs::create_directory(base_);
    update_.app_name = "Nolu Moxle";
    update_.version = "1.0.5";
    update_.installer_args = {R"(/OTAEXE="/opt/nolu/NoluMoxle.exe")"};
    update_.program_args = {"/opt/nolu/NoluMoxle.exe", "--installer-locale=en", "a b"};
    update_.on_before_exit = std::make_shared<const BeforeExitHook>([this] { steps_.push_back("hook"); });
    environment_.staging_base = [this]() -> UpdaterResult<fs::path> { return base_; };
    environment_.uid = ::getuid();
    environment_.start = [this](const fs::path& program, const std::vector<std::string>& args) -> Status {
      steps_.push_back("start");
      started_program_ = program;
      started_args_ = args;
      started_bytes_ = read_bytes(program);
      struct stat info {};
      ::stat(program.c_str(), &info);
      started_mode_ = info.st_mode & 07777;
      if (start_error_) return fail(*start_error_);
      return ok_status();
    };
    environment_.exit_program = [this] { steps_.push_back("exit"); };
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A zip made by Python's zipfile: (name, content) pairs; a content starting "->" makes a link.
  std::vector<std::uint8_t> zip_of(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n";
    for (const auto& [name, content] : entries) {
      if (content.rfind("->", 0) == 0) {
        script += "i=zipfile.ZipInfo('" + name + "')\ni.external_attr=(0o120777<<16)\nz.writestr(i,'" +
                  content.substr(2) + "')\n";
      } else {
        script += "z.writestr('" + name + "','" + content + "')\n";
      }
    }
    script += "z.close()\n";
    std::ofstream(dir_ / "make.py") << script;
    const fs::path zip = dir_ / "package.zip";
    EXPECT_EQ(std::system(("python3 '" + (dir_ / "make.py").string() + "' '" + zip.string() + "'").c_str()),
              0);
    return read_bytes(zip);
  }

  std::vector<fs::path> everything_in(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry.path());
    return found;
  }

  fs::path dir_, base_;
  Update update_;
  InstallEnvironment environment_;
  std::vector<std::string> steps_;
  fs::path started_program_;
  std::vector<std::string> started_args_;
  std::vector<std::uint8_t> started_bytes_;
  unsigned started_mode_ = 0;
  std::optional<std::string> start_error_;
};

TEST_F(InstallStep, AnElfIsStagedPrivatelyStartedWithTheSplitCommandLineThenTheHookAndExit) {
  const auto elf = bytes_of({0x7F, 0x45, 0x4C, 0x46, 2, 1, 1, 0});
  ASSERT_TRUE(install_update(update_, elf, environment_));
  EXPECT_EQ(steps_, (std::vector<std::string>{"start", "hook", "exit"}));
  EXPECT_EQ(started_bytes_, elf);
  EXPECT_EQ(started_mode_, 0700u);
  EXPECT_EQ(started_program_.filename(), "Nolu Moxle-1.0.5-installer.exe");
  const std::string folder = started_program_.parent_path().filename().string();
  EXPECT_EQ(folder.rfind("Nolu Moxle-1.0.5-updater-", 0), 0u);
  EXPECT_EQ(folder.size(), std::string("Nolu Moxle-1.0.5-updater-").size() + 6);
  struct stat info {};
  ASSERT_EQ(::stat(started_program_.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(started_args_, (std::vector<std::string>{"/P", "/R", "/UPDATE", "/OTAEXE=/opt/nolu/NoluMoxle.exe",
                                                     "/ARGS", "--installer-locale=en", "a b"}));
  EXPECT_TRUE(fs::exists(started_program_)) << "the started installer's file stays";
}

TEST_F(InstallStep, AFailedStartIsIoAndNeitherRunsTheHookNorExitsNorKeepsTheFile) {
  start_error_ = "Exec format error";
  auto installed = install_update(update_, bytes_of({0x7F, 0x45, 0x4C, 0x46}), environment_);
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().kind, UpdaterErrorKind::Io);
  EXPECT_EQ(format_updater_error(installed.error()).find("Exec format error") != std::string::npos, true);
  EXPECT_EQ(steps_, std::vector<std::string>{"start"});
  EXPECT_FALSE(fs::exists(started_program_));
}

TEST_F(InstallStep, RefusedKindsWriteAndStartNothing) {
  for (const auto& bytes : {std::vector<std::uint8_t>{}, bytes_of({0x4D}), bytes_of({1, 2, 3}),
                            bytes_of({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1})}) {
    auto installed = install_update(update_, bytes, environment_);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().kind, UpdaterErrorKind::InvalidPackageFormat);
  }
  EXPECT_TRUE(steps_.empty());
  EXPECT_TRUE(everything_in(base_).empty());
}

TEST_F(InstallStep, AZipStartsItsTopLevelExe) {
  auto zip = zip_of({{"readme.txt", "r"}, {"sub/inner.exe", "no"}, {"NoluMoxleSetup.exe", "ELF"}});
  ASSERT_TRUE(install_update(update_, zip, environment_));
  EXPECT_EQ(started_program_.filename(), "NoluMoxleSetup.exe");
  EXPECT_EQ(std::string(started_bytes_.begin(), started_bytes_.end()), "ELF");
  EXPECT_EQ(started_mode_, 0700u);
}

TEST_F(InstallStep, AZipWithoutAnInstallerOrWithAnMsiIsRefused) {
  auto nested = install_update(update_, zip_of({{"sub/inner.exe", "x"}, {"SETUP.EXE", "x"}}), environment_);
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().kind, UpdaterErrorKind::BinaryNotInArchive);
  auto msi = install_update(update_, zip_of({{"setup.msi", "x"}}), environment_);
  ASSERT_FALSE(msi);
  EXPECT_EQ(msi.error().kind, UpdaterErrorKind::InvalidPackageFormat);
  EXPECT_TRUE(steps_.empty());
}

TEST_F(InstallStep, AZipStartsItsInstallerWhateverTheListingOrder) {
  // The file system lists the unpacked folder in an order of its own: with
  // several packages beside the installer, one of them usually comes first.
  const std::vector<std::vector<std::pair<std::string, std::string>>> archives = {
      {{"NoluMoxleSetup.exe", "ELF"}, {"a.msi", "m"}, {"setup.msi", "m"}, {"z.msi", "m"}, {"0.msi", "m"}},
      {{"a.msi", "m"}, {"setup.msi", "m"}, {"z.msi", "m"}, {"0.msi", "m"}, {"NoluMoxleSetup.exe", "ELF"}},
      {{"b.exe", "second"}, {"a.exe", "ELF"}, {"c.msi", "m"}},
      {{"a.exe", "ELF"}, {"c.msi", "m"}, {"b.exe", "second"}},
  };
  for (const auto& entries : archives) {
    SCOPED_TRACE(entries.front().first);
    steps_.clear();
    ASSERT_TRUE(install_update(update_, zip_of(entries), environment_));
    EXPECT_EQ(std::string(started_bytes_.begin(), started_bytes_.end()), "ELF");
  }
}

TEST_F(InstallStep, AZipBeyondItsLimitsIsRefusedBeforeAnythingIsWritten) {
  const ZipLimits small{.max_entries = 3, .max_bytes = 10};
  const struct {
    std::vector<std::pair<std::string, std::string>> entries;
    bool refused;
  } cases[] = {
      {{{"a.exe", "12345"}, {"b", "12345"}}, false},
      {{{"a.exe", "1"}, {"b", "2"}, {"c", "3"}}, false},
      {{{"a.exe", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, true},
      {{{"a.exe", "12345678901"}}, true},
      {{{"a.exe", "123456"}, {"b", "123456"}}, true},
  };
  for (const auto& c : cases) {
    const fs::path folder = dir_ / "unpacked";
    fs::create_directory(folder);
    auto unpacked = extract_zip_package_within(zip_of(c.entries), folder, small);
    EXPECT_EQ(!unpacked, c.refused) << c.entries.size() << " entries";
    if (c.refused) {
      EXPECT_EQ(unpacked.error().kind, UpdaterErrorKind::Archive);
      EXPECT_TRUE(everything_in(folder).empty());
    }
    fs::remove_all(folder);
  }
  // The real limit on the number of entries.
  std::vector<std::pair<std::string, std::string>> many{{"setup.exe", "ELF"}};
  for (int i = 0; i < 4096; ++i) many.emplace_back("f" + std::to_string(i), "");
  auto installed = install_update(update_, zip_of(many), environment_);
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().kind, UpdaterErrorKind::Archive);
  EXPECT_TRUE(steps_.empty());
}

TEST_F(InstallStep, ZipEntriesThatCouldLeaveTheFolderRefuseTheWholeArchive) {
  const std::vector<std::vector<std::pair<std::string, std::string>>> archives = {
      {{"setup.exe", "x"}, {"../x", "escaped"}},
      {{"setup.exe", "x"}, {"/etc/x", "escaped"}},
      {{"setup.exe", "x"}, {"a/../../x", "escaped"}},
      {{"link", "->/etc/passwd"}, {"setup.exe", "x"}},
  };
  for (const auto& entries : archives) {
    auto installed = install_update(update_, zip_of(entries), environment_);
    ASSERT_FALSE(installed) << entries[1].first;
    EXPECT_EQ(installed.error().kind, UpdaterErrorKind::Archive) << entries[1].first;
  }
  EXPECT_TRUE(steps_.empty());
  EXPECT_FALSE(fs::exists(dir_ / "x"));
  EXPECT_FALSE(fs::exists(base_ / "x"));
  for (const fs::path& path : everything_in(base_)) EXPECT_TRUE(fs::is_directory(path)) << path;
}

TEST_F(InstallStep, AReadableLookingButBrokenZipIsAnArchiveError) {
  auto installed = install_update(update_, bytes_of({0x50, 0x4B, 0x03, 0x04, 0, 0, 0}), environment_);
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().kind, UpdaterErrorKind::Archive);
}

TEST_F(InstallStep, AStagedFileThatWasReplacedOrOpenedUpIsNotStarted) {
  const std::vector<std::uint8_t> elf = bytes_of({0x7F, 0x45, 0x4C, 0x46});
  auto staged = write_update_package(update_, elf, ".exe", base_);
  ASSERT_TRUE(staged);
  const StagedFile file = staged.value().file;
  EXPECT_TRUE(check_staged_file(file, ::getuid()));

  ASSERT_EQ(::chmod(file.path.c_str(), 0755), 0);
  EXPECT_FALSE(check_staged_file(file, ::getuid()));
  ASSERT_EQ(::chmod(file.path.c_str(), 0700), 0);
  EXPECT_FALSE(check_staged_file(file, ::getuid() + 1));

  // Made while the staged file still exists, so it cannot get its inode back.
  const fs::path other = file.path.parent_path() / "other";
  std::ofstream(other) << "other";
  ::chmod(other.c_str(), 0700);
  fs::rename(other, file.path);
  auto replaced = check_staged_file(file, ::getuid());
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().kind, UpdaterErrorKind::Io);
}

TEST_F(InstallStep, TheStagingFolderIsNewEachTimeAndALinkIsNeverFollowed) {
  auto first = create_update_temp_dir(update_, base_);
  auto second = create_update_temp_dir(update_, base_);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.value(), second.value());

  // A link planted where the per-user folder goes is refused, not followed.
  const fs::path tmp = dir_ / "tmp";
  fs::create_directory(tmp);
  fs::create_directory_symlink(dir_ / "private", tmp / ("NoluMoxleInstaller-" + std::to_string(::getuid())));
  auto folder = installer_temp_folder(tmp.string(), ::getuid());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind, UpdaterErrorKind::Io);
  auto made = installer_temp_folder((dir_ / "tmp2").string(), ::getuid());
  ASSERT_TRUE(made);
  struct stat info {};
  ASSERT_EQ(::lstat(made.value().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(InstallStep, StagingLeavesATemporaryFolderThatRefusesProgramsForTheRuntimeOrDataFolder) {
  const StagingPlaces places{(dir_ / "tmp").string(), (dir_ / "run").string(), (dir_ / "data").string()};
  const std::string user = "NoluMoxleInstaller-" + std::to_string(::getuid());
  const struct {
    std::vector<std::string> refusing;
    std::optional<std::string> chosen;
  } cases[] = {
      {{}, "tmp"},
      {{"tmp"}, "run"},
      {{"tmp", "run"}, "data"},
      {{"tmp", "run", "data"}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto runs = [&](const fs::path& folder) {
      return std::find(c.refusing.begin(), c.refusing.end(), folder.parent_path().filename().string()) ==
             c.refusing.end();
    };
    auto folder = installer_staging_folder(places, ::getuid(), runs);
    if (!c.chosen) {
      ASSERT_FALSE(folder);
      EXPECT_EQ(folder.error().kind, UpdaterErrorKind::Io);
      continue;
    }
    ASSERT_TRUE(folder) << format_updater_error(folder.error());
    EXPECT_EQ(folder.value(), dir_ / *c.chosen / user);
  }
}

TEST_F(InstallStep, WithTheTemporaryFolderMountedNoexecTheInstallerStillStarts) {
  const fs::path tmp = dir_ / "noexec";
  fs::create_directory(tmp);
  if (std::system(("mount -t tmpfs -o noexec,size=4m tmpfs '" + tmp.string() + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no rights to mount a tmpfs";
  EXPECT_FALSE(folder_runs_programs(tmp));
  EXPECT_TRUE(folder_runs_programs(dir_));
  const StagingPlaces places{tmp.string(), (dir_ / "run").string(), std::nullopt};
  environment_.staging_base = [&] { return installer_staging_folder(places, ::getuid()); };
  environment_.start = spawn_detached;
  // A real program as the package: it starts only from a folder that lets programs run.
  auto installed = install_update(update_, read_bytes("/bin/true"), environment_);
  bool staged_in_tmp = false;
  for (const auto& entry : fs::recursive_directory_iterator(tmp)) staged_in_tmp |= entry.is_regular_file();
  std::system(("umount '" + tmp.string() + "'").c_str());
  ASSERT_TRUE(installed) << format_updater_error(installed.error());
  EXPECT_EQ(steps_, (std::vector<std::string>{"hook", "exit"}));
  EXPECT_FALSE(staged_in_tmp);
}

}  // namespace
}  // namespace nolu::updater
