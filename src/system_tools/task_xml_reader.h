#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

// What the scheduled-task tool takes from a task definition file: the
// program to start, the description and the logon delay.
namespace nolu {

struct TaskDefinition {
  std::string command;                      // an absolute path
  std::string description;                  // "" when the file has none
  std::optional<long> logon_delay_seconds;  // from Triggers/LogonTrigger/Delay
};

/// Reads the file's bytes: the UTF-16 little-endian byte-order mark, then one
/// `Task` document. The error is the text after "ERROR: ".
Result<TaskDefinition> read_task_definition(std::string_view bytes);

/// Seconds of an XML duration made of days, hours, minutes and seconds ("PT5S", "P1DT2H"); none otherwise.
std::optional<long> xml_duration_seconds(std::string_view text);

}  // namespace nolu
