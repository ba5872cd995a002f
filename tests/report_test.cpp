// The report vema.dat: its bytes for the worked example, its line shapes and number formats,
// and what CALC does with the file when the calculation or the writing fails.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "calc/CALC.h"
#include "record/record.h"
#include "tests/liquid_example.h"
#include "tests/work_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr short kLiquid = 2;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of a report without their CR LF; fails the test if a line end is not CR LF or
// something follows the last one.
std::vector<std::string> report_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "bytes after the last CR LF: " << text.substr(at);
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  for (const std::string& line : lines)
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare CR or LF in: " << line;
  return lines;
}

// Each test writes its vema.dat in a fresh folder of its own: the tests run side by side.
class Report : public ::testing::Test {
 protected:
  void SetUp() override { load_liquid_example(); }
  WorkFolder folder_{"orifice-report"};
};

TEST_F(Report, LiquidExampleMatchesItsGoldenBytes) {
  ASSERT_EQ(CALC(kLiquid), kLiquid);
  const std::string golden = read_bytes(ORIFICE_TEST_DATA "/liquid_report.golden");
  ASSERT_FALSE(golden.empty()) << "missing golden report";
  EXPECT_EQ(read_bytes("vema.dat"), golden);
}

TEST_F(Report, LinesHaveTheirFixedColumns) {
  ASSERT_EQ(CALC(kLiquid), kLiquid);
  const std::vector<std::string> lines = report_lines(read_bytes("vema.dat"));
  ASSERT_EQ(lines.size(), 66u);
  // Slots whose line carries a value; the others print the label alone.
  bool with_value[66] = {};
  const int ranges[][2] = {{1, 16},  {18, 20}, {24, 25}, {27, 32}, {35, 39},
                           {41, 51}, {53, 54}, {57, 59}, {61, 63}, {65, 65}};
  for (const auto& r : ranges)
    for (int i = r[0]; i <= r[1]; ++i) with_value[i] = true;
  for (int i = 0; i < 66; ++i) {
    SCOPED_TRACE(i);
    const std::string& line = lines[i];
    const std::string label = PRP[i];
    EXPECT_EQ(line.substr(0, 6), "      ");
    EXPECT_EQ(line.compare(6, label.size(), label), 0);
    if (with_value[i]) {
      ASSERT_EQ(line.size(), 72u);
      EXPECT_EQ(line.find_first_not_of(' ', 6 + label.size()), 60u);  // value from column 61
    } else {
      ASSERT_EQ(line.size(), 68u);
      EXPECT_EQ(line.find_first_not_of(' ', 6 + label.size()), std::string::npos);
    }
  }
  EXPECT_EQ(lines[33], std::string(68, ' '));  // the empty label
  // The TAB of label 55 and the 0x7F of label 36 are bytes like any other.
  EXPECT_NE(lines[55].find('\t'), std::string::npos);
  EXPECT_NE(lines[36].find('\x7F'), std::string::npos);
}

TEST_F(Report, NumberFormats) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    const char* printed;  // columns 61-72
  } cases[] = {
      {20, "20          "},
      {998.8999f, "998.9       "},   // the initial density: six significant digits
      {0.0001015f, "0.0001015   "},  // exponent -4: still fixed notation
      {1e-05f, "1e-05       "},
      {1e6f, "1e+06       "},
      {999999, "999999      "},
      {-0.5f, "-0.5        "},
      {0, "0           "},
      {2238225, "2.23822e+06 "},
      {-3.40282347e38f, "-3.40282e+38"},  // the widest a single can print
      {kNaN, "+NAN        "},
      {-kNaN, "-NAN        "},
      {kInf, "+INF        "},
      {-kInf, "-INF        "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    ISX[1] = c.value;
    ASSERT_TRUE(write_report(ISX));
    const std::vector<std::string> lines = report_lines(read_bytes("vema.dat"));
    ASSERT_EQ(lines.size(), 66u);
    ASSERT_EQ(lines[1].size(), 72u);
    EXPECT_EQ(lines[1].substr(60), c.printed);
  }
}

TEST_F(Report, SuccessReplacesALongerFile) {
  std::ofstream(fs::path("vema.dat"), std::ios::binary) << std::string(10000, 'x');
  ASSERT_EQ(CALC(kLiquid), kLiquid);
  EXPECT_EQ(read_bytes("vema.dat"), read_bytes(ORIFICE_TEST_DATA "/liquid_report.golden"));
}

TEST_F(Report, FailedCalculationLeavesTheEarlierReport) {
  ASSERT_EQ(CALC(kLiquid), kLiquid);
  const std::string earlier = read_bytes("vema.dat");
  const auto earlier_time = fs::last_write_time("vema.dat");
  struct Case {
    const char* name;
    int slot;
    float value;
    short code;
  } cases[] = {
      {"minimum Reynolds number too low", 2, 0.1f, kCalcReynoldsTooLow},
      {"flow too large for the pipe", 3, 500, kCalcAreaTooLarge},
      {"pipe too small", 9, 40, kCalcPipeTooSmall},
      {"zero viscosity", 11, 0, kCalcArithmetic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load_liquid_example();
    ISX[c.slot] = c.value;
    EXPECT_EQ(CALC(kLiquid), c.code);
    EXPECT_EQ(read_bytes("vema.dat"), earlier);
    EXPECT_EQ(fs::last_write_time("vema.dat"), earlier_time);
  }
}

// Runs CALC in a child whose files may grow to `limit` bytes at most, as a disk that fills;
// returns its result, or 1000 when the child did not end normally.
int calc_with_file_limit(rlim_t limit) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit small = {limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(100);
    _exit(static_cast<unsigned char>(CALC(kLiquid)));
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 1000;
  return static_cast<signed char>(WEXITSTATUS(status));
}

// Names in the folder beside vema.dat: no unfinished report may be left behind.
std::vector<std::string> folder_names() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Report, ReportThatCannotBeWrittenFailsTheCalculation) {
  // A folder of that name: the new report cannot take its name.
  fs::create_directory("vema.dat");
  EXPECT_EQ(CALC(kLiquid), kCalcReportFailed);
  EXPECT_FLOAT_EQ(ISX[65], ISX[50]);  // the computation itself went through
  EXPECT_TRUE(fs::is_empty("vema.dat"));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"vema.dat"});
  fs::remove("vema.dat");

  // A disk that fills halfway through the report: the earlier report stays whole.
  ASSERT_EQ(CALC(kLiquid), kLiquid);
  const std::string earlier = read_bytes("vema.dat");
  EXPECT_EQ(calc_with_file_limit(1000), kCalcReportFailed);
  EXPECT_EQ(read_bytes("vema.dat"), earlier);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"vema.dat"});
  // With room enough the same child writes it.
  EXPECT_EQ(calc_with_file_limit(1 << 20), kLiquid);
}

TEST_F(Report, AWriteProtectedReportIsNotReplaced) {
  ASSERT_EQ(CALC(kLiquid), kLiquid);
  const std::string earlier = read_bytes("vema.dat");
  ::chmod("vema.dat", 0444);
  fs::permissions(".", fs::perms::all);  // the folder itself stays writable for anybody
  // Root may write any file: the child drops to an unprivileged user first.
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      _exit(2);
    ISX[1] = 77;
    _exit(write_report(ISX) ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop to uid 65534";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the protected report was replaced";
  EXPECT_EQ(read_bytes("vema.dat"), earlier);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"vema.dat"});
}

// Whatever stands under the report's name is replaced, never written through: a link's target
// stays as it was (as root it could be any file of the system), and a FIFO does not hang the
// calculation.
TEST_F(Report, WhatStandsUnderTheNameIsReplacedNotWrittenThrough) {
  const std::string golden = read_bytes(ORIFICE_TEST_DATA "/liquid_report.golden");
  struct Case {
    const char* name;
    void (*make)();
  } cases[] = {
      {"link to a file", [] { fs::create_symlink(fs::absolute("target.txt"), "vema.dat"); }},
      {"link to nowhere", [] { fs::create_symlink(fs::absolute("none.txt"), "vema.dat"); }},
      {"FIFO", [] { ASSERT_EQ(::mkfifo("vema.dat", 0644), 0); }},
      {"link to a FIFO",
       [] {
         ASSERT_EQ(::mkfifo("fifo", 0644), 0);
         fs::create_symlink(fs::absolute("fifo"), "vema.dat");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    for (const char* f : {"vema.dat", "fifo", "target.txt", "none.txt"}) fs::remove(f, ec);
    std::ofstream(fs::path("target.txt"), std::ios::binary) << "keep me";
    c.make();
    load_liquid_example();
    ASSERT_EQ(CALC(kLiquid), kLiquid);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("vema.dat")));
    EXPECT_EQ(read_bytes("vema.dat"), golden);
    EXPECT_EQ(read_bytes("target.txt"), "keep me");
    EXPECT_FALSE(fs::exists("none.txt"));
  }
}

}  // namespace
