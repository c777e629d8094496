#include "framework/context_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "base/fatal_stop.h"

namespace nolu::framework {
namespace {

constexpr char kContextFailureNotice[] = "error: the generated context failed during creation\n";

struct ContextJob {
  const std::function<AppContext()>* build = nullptr;
  std::optional<AppContext> context;
  bool failed = false;
};

void* context_creation_thread(void* argument) {
  auto* job = static_cast<ContextJob*>(argument);
  pthread_setname_np(pthread_self(), "nolu-context");
  try {
    job->context = (*job->build)();
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

AppContext create_context_on_large_stack(const std::function<AppContext()>& build) {
  ContextJob job;
  job.build = &build;
  pthread_attr_t attributes;
  pthread_t thread;
  int error = pthread_attr_init(&attributes);
  if (error == 0) {
    error = pthread_attr_setstacksize(&attributes, kContextThreadStackBytes);
    if (error == 0) error = pthread_create(&thread, &attributes, context_creation_thread, &job);
    pthread_attr_destroy(&attributes);
  }
  if (error != 0) {
    const std::string message =
        std::string("unable to create thread with 8MiB stack: ") + std::strerror(error);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
  }
  pthread_join(thread, nullptr);

  if (job.failed || !job.context) {
    std::fputs(kContextFailureNotice, stderr);
    std::fflush(stderr);
    // The builder thread has ended, so ordinary exit handlers (log flushes) may run.
    std::exit(kFatalExitCode);
  }
  return std::move(*job.context);
}

}  // namespace nolu::framework
