#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace nolu::updater {

enum class LogLevel { error, warn, info, debug };

/// Where the updater's log records go (the program's log, target "updater").
/// `enabled` says whether a record of that level would be written, so texts
/// are only built for records that are.
struct LogSink {
  std::function<bool(LogLevel)> enabled;
  std::function<void(LogLevel, std::string_view)> write;
  /// Writes out what is buffered; called before the program is ended.
  std::function<void()> flush;
};

template <class MakeText>
void log_record(const LogSink& sink, LogLevel level, MakeText&& make_text) {
  if (!sink.write || (sink.enabled && !sink.enabled(level))) return;
  const std::string text = make_text();
  sink.write(level, text);
}

}  // namespace nolu::updater
