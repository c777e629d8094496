#pragma once

namespace nolu {

/// The companion's process: builds its context, hands a second start over to
/// the running instance, registers the plugins, commands and handlers, runs
/// set-up and the event loop. Returns the exit code.
int run(int argc, char** argv);

}  // namespace nolu
