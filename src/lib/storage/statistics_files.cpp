#include "lib/storage/statistics_files.h"

#include <exception>
#include <system_error>
#include <type_traits>

#include "lib/commands/command_dispatcher.h"
#include "lib/storage/local_file_read.h"

namespace nolu {

namespace fs = std::filesystem;
namespace sj = strict_json;

namespace {

// Fixed for good: files written with other keys read as invalid.
constexpr std::string_view kKeyPressScramblerKey = "*9S}=:=31|0V35iVmCyNM*{}K";
constexpr std::string_view kCumulativeClickScramblerKey = "ofkq.?r35jT*@7#35D>!QJzvOu$";
static_assert(kKeyPressScramblerKey.size() == 25);
static_assert(kCumulativeClickScramblerKey.size() == 27);

std::string xor_scramble(std::string_view bytes, std::string_view key) {
  std::string out(bytes);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Decodes one UTF-8 sequence that spans all of `s`; none when malformed.
std::optional<char32_t> decode_utf8(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return std::nullopt;
  if (s.size() == 1) return b(0) < 0x80 ? std::optional<char32_t>(b(0)) : std::nullopt;
  const unsigned lead_bits = s.size() == 2 ? 0x1F : s.size() == 3 ? 0x0F : 0x07;
  const unsigned lead_tag = s.size() == 2 ? 0xC0 : s.size() == 3 ? 0xE0 : 0xF0;
  if ((b(0) & ~lead_bits & 0xFF) != lead_tag) return std::nullopt;
  char32_t c = b(0) & lead_bits;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if ((b(i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b(i) & 0x3F);
  }
  return c;
}

std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

std::string_view trim_unicode_white_space(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = utf8_length(static_cast<unsigned char>(s.front()));
    if (n == 0 || n > s.size()) break;
    auto c = decode_utf8(s.substr(0, n));
    if (!c || !is_unicode_white_space(*c)) break;
    s.remove_prefix(n);
  }
  while (!s.empty()) {
    std::size_t n = 1;
    while (n < 4 && n < s.size() && (static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80) ++n;
    auto c = decode_utf8(s.substr(s.size() - n));
    if (!c || !is_unicode_white_space(*c)) break;
    s.remove_suffix(n);
  }
  return s;
}

bool is_tag_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

template <class Record>
Result<std::string> write_compact(const Record& record) {
  try {
    return sj::write_record(record, record_spec(sj::Tag<Record>{})).dump();
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

// "nickname" is an older name of "cuid"; giving both is a key given twice.
Status rename_nickname(sj::Value& value) {
  if (!value.is_object()) return ok_status();
  auto nickname = value.find("nickname");
  if (nickname == value.end()) return ok_status();
  if (value.contains("cuid")) return fail("duplicate field `cuid`");
  sj::Value cuid = std::move(*nickname);
  value.erase(nickname);
  value["cuid"] = std::move(cuid);
  return ok_status();
}

template <class Record>
Result<Record> parse_record(std::string_view text) {
  try {
    auto value = sj::parse(text);
    if (!value) return Error{value.error()};
    if constexpr (std::is_same_v<Record, CumulativeClickPayload>) {
      if (Status renamed = rename_nickname(value.value()); !renamed) return Error{renamed.error()};
    }
    return sj::read<Record>(value.value());
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

Result<fs::path> statistics_path(const StatisticsStore& store, std::string_view prefix,
                                 std::string_view tag) {
  auto folder = store.data_folder();
  if (!folder) return Error{folder.error()};
  std::error_code error;
  fs::create_directories(folder.value(), error);
  if (error) return fail(error.message());
  return folder.value() / (std::string(prefix) + std::string(tag) + ".dat");
}

struct FileKind {
  std::string_view prefix;
  std::string_view store_name;
  std::string_view invalid_error;
  std::string_view too_large_error;
  std::string (*scramble)(std::string_view);
};

constexpr FileKind kKeyPressFile{"key_press_count_", "key_press", kInvalidKeyPressFileError,
                                 kKeyPressRecordTooLargeError, &xor_scramble_key_press};
constexpr FileKind kCumulativeClickFile{"cumulative_click_", "cumulative_click",
                                        kInvalidCumulativeClickFileError, kCumulativeClickRecordTooLargeError,
                                        &xor_scramble_cumulative_click};

void warn_fallback(const StatisticsStore& store, const FileKind& kind, std::string_view reason) {
  if (!store.warn) return;
  store.warn("[STORAGE] event=load_fallback store=" + std::string(kind.store_name) +
             " reason_code=" + std::string(reason));
}

// Load steps shared by both files; none means the empty result.
template <class Record>
Result<std::optional<Record>> load_record(const StatisticsStore& store, const FileKind& kind,
                                          const std::string& environment) {
  auto tag = validate_environment_id(environment);
  if (!tag) return Error{tag.error()};
  auto path = statistics_path(store, kind.prefix, tag.value());
  if (!path) return Error{path.error()};
  const LocalFileRead file = read_local_file(path.value(), kMaxStatisticsFileSize);
  switch (file.state) {
    case LocalFileState::missing:
      return std::optional<Record>{};
    case LocalFileState::failed:
      return fail(file.error);
    case LocalFileState::refused:
      return fail(std::string(kind.invalid_error));
    case LocalFileState::read:
      break;
  }
  if (file.content.empty()) {
    warn_fallback(store, kind, "empty_file");
    return std::optional<Record>{};
  }
  auto record = parse_record<Record>(kind.scramble(file.content));
  if (!record) return fail(std::string(kind.invalid_error));
  if (record.value().environment != tag.value()) {
    warn_fallback(store, kind, "environment_mismatch");
    return std::optional<Record>{};
  }
  return std::optional<Record>(std::move(record).value());
}

template <class Record>
Status save_record(const StatisticsStore& store, const FileKind& kind, Record record,
                   const std::string& environment) {
  auto tag = validate_environment_id(environment);
  if (!tag) return Error{tag.error()};
  auto path = statistics_path(store, kind.prefix, tag.value());
  if (!path) return Error{path.error()};
  record.environment = tag.value();
  auto text = write_compact(record);
  if (!text) return Error{text.error()};
  const std::string bytes = kind.scramble(text.value());
  // A record the reader would refuse is not saved: the stored one stays readable.
  if (bytes.size() > kMaxStatisticsFileSize) return fail(std::string(kind.too_large_error));
  // The page saves every few seconds whether or not anything was counted: a
  // file that already holds these bytes is left alone (no write, no sync).
  const LocalFileRead current = read_local_file(path.value(), kMaxStatisticsFileSize);
  if (current.state == LocalFileState::read && current.content == bytes) return ok_status();
  fs::path temporary = path.value();
  temporary.replace_extension(".tmp");
  return write_file_atomically(path.value(), temporary, bytes, store.write_hooks);
}

}  // namespace

const sj::RecordSpec<KeyPressPayload>& record_spec(sj::Tag<KeyPressPayload>) {
  static const sj::RecordSpec<KeyPressPayload> spec{
      .name = "KeyPressPayload",
      .fields = {sj::required<&KeyPressPayload::count>("t"),
                 sj::defaulted<&KeyPressPayload::environment>("environment")},
  };
  return spec;
}

const sj::RecordSpec<CumulativeClickPayload>& record_spec(sj::Tag<CumulativeClickPayload>) {
  using P = CumulativeClickPayload;
  static const sj::RecordSpec<P> spec{
      .name = "CumulativeClickPayload",
      .fields = {sj::required<&P::count>("count"), sj::required<&P::cuid>("cuid"),
                 sj::defaulted<&P::environment>("environment")},
  };
  return spec;
}

Result<std::string> validate_environment_id(std::string_view text) {
  const std::string_view tag = trim_unicode_white_space(text);
  if (tag.empty() || tag.size() > kMaxEnvironmentLength) return fail(std::string(kInvalidEnvironmentError));
  for (char c : tag) {
    if (!is_tag_character(c)) return fail(std::string(kInvalidEnvironmentError));
  }
  return std::string(tag);
}

std::string xor_scramble_key_press(std::string_view bytes) {
  return xor_scramble(bytes, kKeyPressScramblerKey);
}

std::string xor_scramble_cumulative_click(std::string_view bytes) {
  return xor_scramble(bytes, kCumulativeClickScramblerKey);
}

Result<std::string> write_key_press_record(const KeyPressPayload& record) { return write_compact(record); }

Result<std::string> write_cumulative_click_record(const CumulativeClickPayload& record) {
  return write_compact(record);
}

Result<KeyPressPayload> parse_key_press_record(std::string_view text) {
  return parse_record<KeyPressPayload>(text);
}

Result<CumulativeClickPayload> parse_cumulative_click_record(std::string_view text) {
  return parse_record<CumulativeClickPayload>(text);
}

Result<fs::path> statistics_data_folder(const EnvLookup& env, std::string_view identifier) {
  std::optional<std::string> app_data = env("APPDATA");
  // An empty or relative value would put the files below the working folder.
  if (!app_data || app_data->empty() || app_data->front() != '/') return fail("APPDATA is unavailable");
  return fs::path(*app_data) / std::string(identifier);
}

StatisticsStore statistics_store(ProgramContext& program) {
  StatisticsStore store;
  store.data_folder = [&program]() {
    return statistics_data_folder(
        [&program](const std::string& name) { return program.environment_variable(name); },
        program.app_identifier());
  };
  store.warn = [&program](std::string_view line) { program.write_log(LogLevel::warn, "app", line); };
  return store;
}

Result<fs::path> key_press_count_path(const StatisticsStore& store, std::string_view tag) {
  return statistics_path(store, kKeyPressFile.prefix, tag);
}

Result<fs::path> cumulative_click_path(const StatisticsStore& store, std::string_view tag) {
  return statistics_path(store, kCumulativeClickFile.prefix, tag);
}

Result<std::uint64_t> load_key_press_count(const StatisticsStore& store, const std::string& environment) {
  auto loaded = load_record<KeyPressPayload>(store, kKeyPressFile, environment);
  if (!loaded) return Error{loaded.error()};
  return loaded.value() ? loaded.value()->count : std::uint64_t{0};
}

Status save_key_press_count(const StatisticsStore& store, std::uint64_t count,
                            const std::string& environment) {
  return save_record(store, kKeyPressFile, KeyPressPayload{count, {}}, environment);
}

Result<CumulativeClickPayload> load_cumulative_click_count(const StatisticsStore& store,
                                                           const std::string& environment) {
  auto loaded = load_record<CumulativeClickPayload>(store, kCumulativeClickFile, environment);
  if (!loaded) return Error{loaded.error()};
  return loaded.value() ? *loaded.value() : CumulativeClickPayload{};
}

Status save_cumulative_click_count(const StatisticsStore& store, std::uint64_t count, const std::string& cuid,
                                   const std::string& environment) {
  return save_record(store, kCumulativeClickFile, CumulativeClickPayload{count, cuid, {}}, environment);
}

Result<std::uint64_t> load_key_press_count_command(ProgramContext& program, const std::string& environment) {
  return load_key_press_count(statistics_store(program), environment);
}

Status save_key_press_count_command(ProgramContext& program, std::uint64_t count,
                                    const std::string& environment) {
  return save_key_press_count(statistics_store(program), count, environment);
}

Result<CumulativeClickPayload> load_cumulative_click_count_command(ProgramContext& program,
                                                                   const std::string& environment) {
  return load_cumulative_click_count(statistics_store(program), environment);
}

Status save_cumulative_click_count_command(ProgramContext& program, std::uint64_t count,
                                           const std::string& cuid, const std::string& environment) {
  return save_cumulative_click_count(statistics_store(program), count, cuid, environment);
}

}  // namespace nolu
