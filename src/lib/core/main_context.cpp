#include "lib/core/main_context.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "main_embedded_assets.h"
#include "main_generated_context.h"

namespace nolu {
namespace {

constexpr char kContextFailureNotice[] = "error: the generated context failed during creation\n";
constexpr char kThreadFailureMessage[] = "unable to create thread with 8MiB stack\n";

struct ContextJob {
  std::optional<framework::AppContext> context;
  bool failed = false;
};

void* context_creation_thread(void* argument) {
  auto* job = static_cast<ContextJob*>(argument);
  pthread_setname_np(pthread_self(), "nolu-context");
  try {
    job->context = build_main_context();
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

framework::AppContext build_main_context() {
  // Test hook: NOLU_TEST_FORCE_CONTEXT_FAILURE=1 makes building throw, so tests
  // can watch the program end the way a broken generated context would end it.
  if (const char* force = std::getenv("NOLU_TEST_FORCE_CONTEXT_FAILURE");
      force != nullptr && std::string_view(force) == "1") {
    throw std::logic_error("context failure forced by NOLU_TEST_FORCE_CONTEXT_FAILURE");
  }
  return generated::companion::generated_context(generated::companion::embedded_assets());
}

framework::AppContext create_main_context_on_large_stack() {
  ContextJob job;
  pthread_attr_t attributes;
  pthread_t thread;
  int error = pthread_attr_init(&attributes);
  if (error == 0) {
    error = pthread_attr_setstacksize(&attributes, kContextThreadStackBytes);
    if (error == 0) error = pthread_create(&thread, &attributes, context_creation_thread, &job);
    pthread_attr_destroy(&attributes);
  }
  if (error != 0) {
    std::fputs(kThreadFailureMessage, stderr);
    std::fflush(stderr);
    std::abort();
  }
  pthread_join(thread, nullptr);

  if (job.failed || !job.context) {
    std::fputs(kContextFailureNotice, stderr);
    std::fflush(stderr);
    // The builder thread has ended, so ordinary exit handlers (log flushes) may run.
    std::exit(101);
  }
  return std::move(*job.context);
}

}  // namespace nolu
