#include "updater/updater_builder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

using Args = std::vector<std::string>;

Url url(const char* text) { return parse_url(text).value(); }

Config config_with(std::vector<Url> endpoints, std::optional<WindowsConfig> windows = WindowsConfig{}) {
  Config config;
  config.endpoints = std::move(endpoints);
  config.pubkey = "key";
  config.windows = std::move(windows);
  return config;
}

UpdaterAppContext app_context(int* before_exit_calls = nullptr) {
  UpdaterAppContext app;
  app.app_name = "Nolu Moxle";
  app.current_version = parse_version("1.0.4").value();
  app.program_args = {"/opt/nolu/NoluMoxle", "--installer-locale=en"};
  app.main_thread_runner = [](std::function<void()> task) {
    task();
    return ok_status();
  };
  app.before_exit = [before_exit_calls] {
    if (before_exit_calls) ++*before_exit_calls;
  };
  return app;
}

const RecordedExecutable kExecutable = std::filesystem::path("/opt/nolu/NoluMoxle");

Updater built(UpdaterBuilder builder) {
  auto updater = build_updater(std::move(builder), kExecutable);
  EXPECT_TRUE(updater.ok()) << format_updater_error(updater.error());
  return updater.ok() ? std::move(updater).value() : Updater{};
}

UpdaterErrorKind build_error(UpdaterBuilder builder, const RecordedExecutable& executable = kExecutable) {
  auto updater = build_updater(std::move(builder), executable);
  EXPECT_FALSE(updater.ok());
  return updater.ok() ? UpdaterErrorKind::Framework : updater.error().kind;
}

TEST(UpdaterState, defaults_keep_the_configuration_as_read) {
  const Config config = config_with({url("https://a/")});
  const UpdaterState state = make_updater_state(updater_builder_defaults(), config);
  EXPECT_EQ(state.config, config);
  EXPECT_TRUE(state.headers.entries.empty());
  EXPECT_FALSE(state.target);
  EXPECT_FALSE(state.version_comparison);
}

TEST(UpdaterState, options_override_the_key_and_extend_installer_args_only_with_windows_options) {
  UpdaterOptions options;
  options.pubkey = "other key";
  options.installer_args = {"/X"};
  options.target = "custom";
  ASSERT_TRUE(insert_header(options.headers, "X-A", "1").ok());
  const UpdaterState state = make_updater_state(options, config_with({}, WindowsConfig{{"/A"}}));
  EXPECT_EQ(state.config.pubkey, "other key");
  EXPECT_EQ(state.config.windows->installer_args, (Args{"/A", "/X"}));
  EXPECT_EQ(state.target, "custom");
  EXPECT_EQ(state.headers, options.headers);
  EXPECT_FALSE(make_updater_state(options, config_with({}, std::nullopt)).config.windows);
}

TEST(UpdaterBuilder, from_state_carries_the_program_and_nothing_of_a_request) {
  int before_exit_calls = 0;
  const UpdaterState state = make_updater_state(updater_builder_defaults(), config_with({url("https://a/")}));
  const UpdaterBuilder builder = updater_builder_from_state(state, app_context(&before_exit_calls));
  EXPECT_EQ(builder.app_name, "Nolu Moxle");
  EXPECT_EQ(version_text(builder.current_version), "1.0.4");
  EXPECT_TRUE(builder.headers.entries.empty());
  EXPECT_FALSE(builder.target);
  EXPECT_FALSE(builder.version_comparison);
  EXPECT_FALSE(builder.endpoints);
  EXPECT_FALSE(builder.timeout);
  EXPECT_FALSE(builder.proxy);
  EXPECT_FALSE(builder.no_proxy);
  EXPECT_FALSE(builder.client_hook);
  EXPECT_TRUE(builder.installer_args.empty());
  EXPECT_EQ(builder.program_args, (Args{"/opt/nolu/NoluMoxle", "--installer-locale=en"}));
  ASSERT_TRUE(builder.on_before_exit);
  (*builder.on_before_exit)();
  EXPECT_EQ(before_exit_calls, 1);
  bool ran = false;
  EXPECT_TRUE(builder.main_thread_runner([&ran] { ran = true; }).ok());
  EXPECT_TRUE(ran);
}

TEST(UpdaterBuilder, from_state_shares_the_state_comparison_and_copies_target_and_headers) {
  UpdaterOptions options;
  options.target = "t";
  options.version_comparison =
      std::make_shared<const VersionComparison>([](const Version&, const RemoteRelease&) { return true; });
  ASSERT_TRUE(insert_header(options.headers, "X-A", "1").ok());
  const UpdaterState state = make_updater_state(options, config_with({}));
  UpdaterBuilder builder = updater_builder_from_state(state, app_context());
  EXPECT_EQ(builder.version_comparison, state.version_comparison);
  EXPECT_EQ(builder.target, "t");
  auto changed = set_updater_header(std::move(builder), "X-A", "2");
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(state.headers.entries.front().second, "1");
}

TEST(UpdaterBuilder, program_started_without_arguments_passes_its_path_alone) {
  UpdaterAppContext app = app_context();
  app.program_args = {"/opt/nolu/NoluMoxle"};
  EXPECT_EQ(updater_builder_from_state(make_updater_state({}, config_with({})), app).program_args,
            Args{"/opt/nolu/NoluMoxle"});
  app.program_args.clear();
  EXPECT_TRUE(updater_builder_from_state(make_updater_state({}, config_with({})), app).program_args.empty());
}

TEST(UpdaterBuilder, installer_args_are_configured_then_added) {
  const UpdaterState with_args =
      make_updater_state({}, config_with({url("https://a/")}, WindowsConfig{{"A", "B"}}));
  const UpdaterState without = make_updater_state({}, config_with({url("https://a/")}, std::nullopt));
  EXPECT_EQ(
      built(add_installer_arg(updater_builder_from_state(with_args, app_context()), "C")).installer_args,
      (Args{"A", "B", "C"}));
  EXPECT_EQ(built(add_installer_arg(updater_builder_from_state(without, app_context()), "C")).installer_args,
            Args{"C"});
  // Each request starts again from the state: one added argument each.
  EXPECT_EQ(
      built(add_installer_arg(updater_builder_from_state(with_args, app_context()), "D")).installer_args,
      (Args{"A", "B", "D"}));
}

struct EndpointCase {
  std::vector<const char*> endpoints;
  bool insecure_allowed;
  bool accepted;
};

class SetEndpoints : public testing::TestWithParam<EndpointCase> {};

TEST_P(SetEndpoints, keeps_only_secure_lists_unless_allowed) {
  Config config = config_with({url("https://configured/")});
  config.dangerous_insecure_transport_protocol = GetParam().insecure_allowed;
  std::vector<Url> endpoints;
  for (const char* text : GetParam().endpoints) endpoints.push_back(url(text));
  auto builder = set_updater_endpoints(new_updater_builder(app_context(), config), endpoints);
  ASSERT_EQ(builder.ok(), GetParam().accepted);
  if (!builder.ok()) {
    EXPECT_EQ(builder.error().kind, UpdaterErrorKind::InsecureEndpoint);
    return;
  }
  EXPECT_EQ(builder.value().endpoints, endpoints);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetEndpoints,
                         testing::Values(EndpointCase{{"https://a/", "http://b/"}, false, false},
                                         EndpointCase{{"http://b/"}, false, false},
                                         EndpointCase{{"HTTPS://A/"}, false, true},
                                         EndpointCase{{"http://b/", "ftp://c/"}, true, true},
                                         EndpointCase{{}, false, true}));

TEST(BuildUpdater, endpoints_come_from_the_builder_when_set_else_from_the_configuration) {
  const Config config = config_with({url("https://one/"), url("https://two/")});
  const Updater from_config = built(new_updater_builder(app_context(), config));
  EXPECT_EQ(from_config.endpoints, config.endpoints);

  auto replaced = set_updater_endpoints(new_updater_builder(app_context(), config), {url("https://three/")});
  ASSERT_TRUE(replaced.ok());
  EXPECT_EQ(built(std::move(replaced).value()).endpoints, std::vector<Url>{url("https://three/")});

  auto emptied = set_updater_endpoints(new_updater_builder(app_context(), config), {});
  ASSERT_TRUE(emptied.ok());
  EXPECT_EQ(build_error(std::move(emptied).value()), UpdaterErrorKind::NoEndpoints);
  EXPECT_EQ(build_error(new_updater_builder(app_context(), config_with({}))), UpdaterErrorKind::NoEndpoints);
}

TEST(BuildUpdater, insecure_endpoints_build_when_allowed) {
  Config config = config_with({});
  config.dangerous_insecure_transport_protocol = true;
  auto builder = set_updater_endpoints(new_updater_builder(app_context(), config), {url("http://b/")});
  ASSERT_TRUE(builder.ok());
  EXPECT_EQ(url_text(built(std::move(builder).value()).endpoints.at(0)), "http://b/");
}

TEST(BuildUpdater, takes_over_the_builder_and_fixes_the_architecture) {
  UpdaterBuilder builder = new_updater_builder(app_context(), config_with({url("https://a/")}));
  builder.target = "t";
  builder.timeout = Duration::from_millis(1500);
  builder = set_updater_proxy(std::move(builder), url("http://proxy-one:8080"));
  builder = set_updater_proxy(std::move(builder), url("http://proxy-two:8080"));
  builder = add_program_args(std::move(builder), {"a", "b"});
  builder = add_program_args(std::move(builder), {"c"});
  const Updater updater = built(std::move(builder));
  EXPECT_EQ(updater.arch, "x86_64");
  EXPECT_EQ(updater.extract_path, std::filesystem::path("/opt/nolu"));
  EXPECT_EQ(updater.target, "t");
  EXPECT_EQ(updater.timeout, (Duration{1, 500'000'000}));
  EXPECT_EQ(url_text(*updater.proxy), "http://proxy-two:8080/");
  EXPECT_EQ(updater.program_args, (Args{"a", "b", "c"}));
  EXPECT_EQ(updater.app_name, "Nolu Moxle");
  ASSERT_TRUE(updater.main_thread_runner);
  EXPECT_TRUE((*updater.main_thread_runner)([] {}).ok());
}

TEST(BuildUpdater, executable_path_faults) {
  const Config config = config_with({url("https://a/")});
  auto failed =
      build_updater(new_updater_builder(app_context(), config), RecordedExecutable(Error{"No such file"}));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind, UpdaterErrorKind::Io);
  EXPECT_EQ(format_updater_error(failed.error()), "No such file");

  EXPECT_EQ(build_error(new_updater_builder(app_context(), config),
                        RecordedExecutable(std::filesystem::path("/opt/a\"b/NoluMoxle"))),
            UpdaterErrorKind::Io);
  EXPECT_EQ(
      build_error(new_updater_builder(app_context(), config), RecordedExecutable(std::filesystem::path("/"))),
      UpdaterErrorKind::ExtractPathUnknown);
  // No endpoints is found before the path is looked at.
  EXPECT_EQ(build_error(new_updater_builder(app_context(), config_with({})), RecordedExecutable(Error{"x"})),
            UpdaterErrorKind::NoEndpoints);
}

TEST(BuildUpdater, records_the_running_executable_canonically) {
  const RecordedExecutable recorded = record_running_executable();
  ASSERT_TRUE(recorded.ok()) << recorded.error();
  EXPECT_TRUE(recorded.value().is_absolute());
  EXPECT_EQ(recorded.value(), std::filesystem::canonical(recorded.value()));
  EXPECT_EQ(recorded.value().filename(), "nolu_updater_tests");
}

TEST(UpdaterBuilder, set_updater_header_replaces_by_name_and_refuses_bad_parts) {
  UpdaterBuilder builder = new_updater_builder(app_context(), config_with({}));
  auto first = set_updater_header(std::move(builder), "X-Trace", "1");
  ASSERT_TRUE(first.ok());
  auto second = set_updater_header(std::move(first).value(), "x-trace", "2");
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.value().headers.entries,
            (std::vector<std::pair<std::string, std::string>>{{"x-trace", "2"}}));

  auto bad_name = set_updater_header(std::move(second).value(), "X Trace", "\n");
  ASSERT_FALSE(bad_name.ok());
  EXPECT_EQ(bad_name.error().kind, UpdaterErrorKind::RequestBuild);
  EXPECT_EQ(format_updater_error(bad_name.error()), "invalid HTTP header name");
  auto bad_value = set_updater_header(new_updater_builder(app_context(), config_with({})), "X-Trace", "a\nb");
  EXPECT_EQ(format_updater_error(bad_value.error()), "failed to parse header value");
}

}  // namespace
}  // namespace nolu::updater
