#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/cpu_facts.h"
#include "diagnostics/memory_facts.h"
#include "diagnostics/system_facts.h"
#include "lib/storage/temp_folder.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testing_support::write_file;

struct ModelCase {
  const char* name;
  const char* cpuinfo;
  std::optional<std::string> model;
};

TEST(CpuModel, is_the_first_model_name_of_cpuinfo) {
  const ModelCase cases[] = {
      {"x86",
       "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 158\nmodel name\t: Intel(R) Core(TM) i7-8700 "
       "CPU @ 3.20GHz\n"
       "processor\t: 1\nmodel name\t: Other\n",
       "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"},
      {"trimmed", "model name :   AMD Ryzen 7   \r\n", "AMD Ryzen 7"},
      {"no model name (arm)", "processor\t: 0\nBogoMIPS\t: 48.00\nCPU part\t: 0xd08\n", std::nullopt},
      {"empty model", "model name\t:\nmodel name\t: later\n", std::nullopt},
      {"malformed lines", "garbage\nmodel name without colon\n:::\nmodel name: x\n", "x"},
      {"empty file", "", std::nullopt},
  };
  for (const ModelCase& c : cases) EXPECT_EQ(cpu_model_from_cpuinfo(c.cpuinfo), c.model) << c.name;
}

struct TopologyCase {
  const char* name;
  std::vector<CpuTopology> cpus;
  std::optional<std::int64_t> cores;
};

TEST(PhysicalCores, count_distinct_package_and_core_of_online_processors) {
  const CpuTopology offline{false, std::nullopt, std::nullopt};
  const TopologyCase cases[] = {
      {"SMT: two threads a core", {{true, 0, 0}, {true, 0, 1}, {true, 0, 0}, {true, 0, 1}}, 2},
      {"two packages with equal core ids", {{true, 0, 0}, {true, 0, 1}, {true, 1, 0}, {true, 1, 1}}, 4},
      {"an offline processor counts nothing", {{true, 0, 0}, {true, 0, 1}, offline, {false, 0, 2}}, 2},
      {"cpu0 without an online file", {{std::nullopt, 0, 0}, {true, 0, 1}}, 2},
      {"an online processor without topology", {{true, 0, 0}, {true, std::nullopt, 1}}, std::nullopt},
      {"nothing online", {offline}, std::nullopt},
      {"no processors", {}, std::nullopt},
  };
  for (const TopologyCase& c : cases) EXPECT_EQ(count_physical_cores(c.cpus), c.cores) << c.name;
}

TEST(CpuFactsReader, reads_a_sysfs_tree_and_cpuinfo) {
  TempFolder sys;
  const fs::path cpu = sys / "cpu";
  auto add = [&](const char* name, const char* online, const char* package, const char* core) {
    if (online) write_file(cpu / name / "online", online);
    if (package) write_file(cpu / name / "topology" / "physical_package_id", package);
    if (core) write_file(cpu / name / "topology" / "core_id", core);
  };
  add("cpu0", nullptr, "0\n", "0\n");     // the boot processor has no online switch
  add("cpu1", "1\n", "0\n", "0\n");       // its SMT sibling
  add("cpu2", "1\n", "1\n", "0\n");       // the second package
  add("cpu3", "0\n", nullptr, nullptr);   // offline: no topology
  write_file(cpu / "cpufreq" / "x", "");  // folders that are not processors
  write_file(cpu / "online", "0-2\n");
  write_file(sys / "cpuinfo", "model name\t: Test CPU\n");

  const CpuFacts facts = read_cpu_facts(sys / "cpuinfo", cpu, 3);
  EXPECT_EQ(facts.model, "Test CPU");
  EXPECT_EQ(facts.physical_cores, 2);
  EXPECT_EQ(facts.logical_cores, 3);

  // A malformed topology file nulls only the physical count.
  write_file(cpu / "cpu2" / "topology" / "core_id", "zero\n");
  const CpuFacts damaged = read_cpu_facts(sys / "cpuinfo", cpu, 3);
  EXPECT_EQ(damaged.physical_cores, std::nullopt);
  EXPECT_EQ(damaged.model, "Test CPU");
  EXPECT_EQ(damaged.logical_cores, 3);

  const CpuFacts nothing = read_cpu_facts(sys / "absent", sys / "absent", 0);
  EXPECT_EQ(nothing.model, std::nullopt);
  EXPECT_EQ(nothing.physical_cores, std::nullopt);
  EXPECT_EQ(nothing.logical_cores, std::nullopt);
}

struct MemoryCase {
  const char* name;
  const char* meminfo;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> mib;
};

TEST(Memory, is_memtotal_and_memavailable_in_mib_both_or_neither) {
  const MemoryCase cases[] = {
      {"usual", "MemTotal:       16318384 kB\nMemFree:         1000000 kB\nMemAvailable:    8159192 kB\n",
       std::make_pair(15935u, 7967u)},
      {"rounded down", "MemTotal: 2047 kB\nMemAvailable: 1024 kB\n", std::make_pair(1u, 1u)},
      {"no MemAvailable", "MemTotal:       16318384 kB\nMemFree: 1 kB\n", std::nullopt},
      {"malformed total", "MemTotal:       lots kB\nMemAvailable: 1024 kB\n", std::nullopt},
      {"other unit", "MemTotal: 16 GB\nMemAvailable: 1024 kB\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const MemoryCase& c : cases) {
    auto memory = memory_from_meminfo(c.meminfo);
    ASSERT_EQ(memory.has_value(), c.mib.has_value()) << c.name;
    if (memory) {
      EXPECT_EQ(memory->total_mib, c.mib->first) << c.name;
      EXPECT_EQ(memory->available_mib, c.mib->second) << c.name;
    }
  }
  EXPECT_EQ(read_memory_facts("/nonexistent/meminfo"), std::nullopt);
}

TEST(SystemArch, names_the_machine_in_the_records_words) {
  const std::pair<const char*, const char*> cases[] = {
      {"x86_64", "x64"}, {"i686", "x86"},        {"i386", "x86"}, {"aarch64", "arm64"},
      {"armv7l", "arm"}, {"riscv64", "unknown"}, {"", "unknown"},
  };
  for (const auto& [machine, arch] : cases) EXPECT_EQ(system_arch_from_machine(machine), arch) << machine;
}

TEST(PreferredLanguage, is_the_first_interface_language_unless_neutral) {
  EXPECT_EQ(first_preferred_language({"de-DE", "en-US"}), "de-DE");
  EXPECT_EQ(first_preferred_language({"zh-Hans-CN"}), "zh-Hans-CN");
  EXPECT_EQ(first_preferred_language({"C"}), std::nullopt);
  EXPECT_EQ(first_preferred_language({"C", "en"}), std::nullopt);
  EXPECT_EQ(first_preferred_language({""}), std::nullopt);
  EXPECT_EQ(first_preferred_language({}), std::nullopt);
}

}  // namespace
}  // namespace nolu
