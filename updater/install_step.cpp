#include "updater/install_step.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "updater/installer_command_line.h"
#include "updater/package_staging.h"

namespace nolu::updater {

namespace fs = std::filesystem;

namespace {

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& prefix) {
  return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

UpdaterError archive_error(std::string text) {
  return updater_error(UpdaterErrorKind::Archive, std::move(text));
}

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Refuses what could lead out of the folder: absolute names, ".." components and links.
std::optional<std::string> unsafe_entry(zip_t* archive, zip_uint64_t index, std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\')
    return "the archive entry " + std::string(name) + " has an absolute name";
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.substr(start, end - start) == "..")
      return "the archive entry " + std::string(name) + " leads out of the folder";
    start = end + 1;
  }
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16))
    return "the archive entry " + std::string(name) + " is a link";
  return std::nullopt;
}

// `left` is what the archive may still write; it shrinks by what this entry writes.
UpdaterStatus write_entry(zip_t* archive, zip_uint64_t index, const fs::path& target, std::uint64_t& left) {
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(zip_fopen_index(archive, index, 0), zip_fclose);
  if (!entry) return archive_error(zip_strerror(archive));
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return archive_error(target.string() + ": " + std::strerror(errno));
  std::array<char, 65536> chunk{};
  for (;;) {
    const zip_int64_t count = zip_fread(entry.get(), chunk.data(), chunk.size());
    if (count < 0) {
      ::close(fd);
      return archive_error(zip_file_strerror(entry.get()));
    }
    if (count == 0) break;
    if (static_cast<std::uint64_t>(count) > left) {
      ::close(fd);
      return archive_error("the archive unpacks to more than its limit of bytes");
    }
    left -= static_cast<std::uint64_t>(count);
    for (zip_int64_t done = 0; done < count;) {
      const ssize_t wrote = ::write(fd, chunk.data() + done, static_cast<std::size_t>(count - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        const std::string text = wrote < 0 ? std::strerror(errno) : "failed to write whole buffer";
        ::close(fd);
        return archive_error(target.string() + ": " + text);
      }
      done += wrote;
    }
  }
  if (::fchmod(fd, 0700) != 0) {
    const std::string text = std::strerror(errno);
    ::close(fd);
    return archive_error(target.string() + ": " + text);
  }
  if (::close(fd) != 0) return archive_error(target.string() + ": " + std::strerror(errno));
  return Unit{};
}

struct Staged {
  StagedFile file;
  std::optional<PackageFileGuard> guard;
};

UpdaterResult<Staged> stage_from_zip(const Update& update, std::span<const std::uint8_t> bytes,
                                     const fs::path& base) {
  auto folder = create_update_temp_dir(update, base);
  if (!folder) return folder.error();
  if (UpdaterStatus extracted = extract_zip_package(bytes, folder.value()); !extracted)
    return extracted.error();
  std::error_code error;
  fs::directory_iterator listing(folder.value(), error);
  if (error) return updater_error(UpdaterErrorKind::Io, error.message());
  // The listing's order is the file system's: the choice must not depend on
  // it. An installer (.exe) wins, the first by name; a Windows Installer
  // package (.msi) cannot run here and only decides the error.
  std::optional<fs::path> installer;
  bool windows_installer = false;
  for (const fs::directory_entry& entry : listing) {
    const std::string name = entry.path().filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) continue;
    const std::string extension = name.substr(dot + 1);
    windows_installer = windows_installer || extension == "msi";
    if (extension == "exe" && (!installer || name < installer->filename().string())) installer = entry.path();
  }
  if (!installer)
    return updater_error(windows_installer ? UpdaterErrorKind::InvalidPackageFormat
                                           : UpdaterErrorKind::BinaryNotInArchive);
  auto identity = staged_file_identity(*installer);
  if (!identity) return identity.error();
  return Staged{identity.value(), std::nullopt};
}

}  // namespace

PackageFormat sniff_package(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, std::array<std::uint8_t, 4>{0x50, 0x4B, 0x03, 0x04}) ||
      starts_with(bytes, std::array<std::uint8_t, 4>{0x50, 0x4B, 0x05, 0x06}) ||
      starts_with(bytes, std::array<std::uint8_t, 4>{0x50, 0x4B, 0x07, 0x08}) ||
      starts_with(bytes, std::array<std::uint8_t, 8>{0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04}))
    return PackageFormat::Zip;
  if (starts_with(bytes, std::array<std::uint8_t, 2>{0x4D, 0x5A})) return PackageFormat::Executable;
  if (starts_with(bytes, std::array<std::uint8_t, 4>{0x7F, 0x45, 0x4C, 0x46})) return PackageFormat::Elf;
  if (starts_with(bytes, std::array<std::uint8_t, 8>{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}))
    return PackageFormat::CompoundFile;
  return PackageFormat::Unknown;
}

UpdaterStatus extract_zip_package(std::span<const std::uint8_t> bytes, const fs::path& folder) {
  return extract_zip_package_within(bytes, folder, ZipLimits{});
}

UpdaterStatus extract_zip_package_within(std::span<const std::uint8_t> bytes, const fs::path& folder,
                                         const ZipLimits& limits) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return archive_error(text);
  }
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    zip_source_free(source);
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return archive_error(text);
  }
  zip_error_fini(&error);
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.max_entries)
    return archive_error("the archive holds more than " + std::to_string(limits.max_entries) + " entries");
  std::uint64_t declared = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr) return archive_error(zip_strerror(archive.get()));
    if (auto refused = unsafe_entry(archive.get(), static_cast<zip_uint64_t>(i), name))
      return archive_error(*refused);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) != 0) {
      if (stat.size > limits.max_bytes - declared)
        return archive_error("the archive unpacks to more than " + std::to_string(limits.max_bytes) + " bytes");
      declared += stat.size;
    }
  }
  std::uint64_t left = limits.max_bytes;
  for (zip_int64_t i = 0; i < count; ++i) {
    const std::string name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
    const fs::path target = folder / name;
    std::error_code made;
    if (name.back() == '/') {
      fs::create_directories(target, made);
      if (made) return archive_error(target.string() + ": " + made.message());
      continue;
    }
    fs::create_directories(target.parent_path(), made);
    if (made) return archive_error(target.string() + ": " + made.message());
    if (UpdaterStatus written = write_entry(archive.get(), static_cast<zip_uint64_t>(i), target, left); !written)
      return written;
  }
  return Unit{};
}

UpdaterStatus install_update(const Update& update, std::span<const std::uint8_t> bytes,
                             const InstallEnvironment& environment) {
  const PackageFormat format = sniff_package(bytes);
  if (format == PackageFormat::Unknown || format == PackageFormat::CompoundFile)
    return updater_error(UpdaterErrorKind::InvalidPackageFormat);
  auto base = environment.staging_base();
  if (!base) return base.error();

  std::optional<Staged> staged;
  if (format == PackageFormat::Zip) {
    auto found = stage_from_zip(update, bytes, base.value());
    if (!found) return found.error();
    staged.emplace(std::move(found).value());
  } else {
    auto written = write_update_package(update, bytes, ".exe", base.value());
    if (!written) return written.error();
    staged.emplace(Staged{written.value().file, std::move(written.value().guard)});
  }

  const WindowsUpdateInstallMode mode =
      update.config.windows ? update.config.windows->install_mode : WindowsUpdateInstallMode::passive;
  const std::vector<std::string> program_args =
      update.program_args.empty()
          ? std::vector<std::string>{}
          : std::vector<std::string>(update.program_args.begin() + 1, update.program_args.end());
  const std::string parameters = build_installer_parameters(InstallerKind::Nsis, staged->file.path.string(),
                                                            mode, update.installer_args, program_args);

  // What starts is what was written: checked at the last moment before the start.
  if (UpdaterStatus same = check_staged_file(staged->file, environment.uid); !same) return same.error();
  if (Status started = environment.start(staged->file.path, split_windows_command_line(parameters)); !started)
    return updater_error(UpdaterErrorKind::Io, started.error());
  if (staged->guard) staged->guard->release();

  if (update.on_before_exit && *update.on_before_exit) {
    log_record(environment.log, LogLevel::debug, [] { return std::string("running on_before_exit hook"); });
    (*update.on_before_exit)();
  }
  environment.exit_program();
  return Unit{};
}

}  // namespace nolu::updater
