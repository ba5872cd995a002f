// The medium files: first start, found files, short and long files, store and load, failures.
#include "record/medium_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "record/fresh_file.h"
#include "record/record.h"
#include "tests/program_globals.h"
#include "tests/work_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

Bytes read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The little-endian bytes of slot `slot` in a file image.
std::uint32_t slot_bits(const Bytes& file, int slot) {
  std::uint32_t b = 0;
  for (int i = 0; i < 4; ++i) b |= std::uint32_t{file[4 * slot + i]} << (8 * i);
  return b;
}

// Each test in a fresh folder of its own, with the working folder and ISX restored after it.
class MediumFilesTest : public ProgramGlobals {
 protected:
  void SetUp() override { std::memcpy(ISX, ISX_INITIAL, sizeof ISX); }

  WorkFolder folder_{"orifice-medium"};
  const fs::path& dir_ = folder_.path();
};

TEST_F(MediumFilesTest, FirstStartCreatesThreeFilesHoldingTheInitialRecord) {
  // All zero bytes except the temperature, viscosity, density and the two multipliers.
  Bytes expected(kRecordBytes, 0);
  const struct {
    int slot;
    std::uint32_t bits;
  } nonzero[] = {
      {5, 0x41A00000}, {11, 0x38D4DC66}, {12, 0x4479B998}, {13, 0x3F800000}, {14, 0x3F800000}};
  for (const auto& n : nonzero)
    for (int i = 0; i < 4; ++i)
      expected[4 * n.slot + i] = static_cast<unsigned char>(n.bits >> (8 * i));

  ISX[1] = 42.0f;  // what the record holds in memory does not go into a new file
  const mode_t mask = ::umask(022);
  ::umask(mask);
  MediumFiles files;
  ASSERT_EQ(prepare_medium_files(files), "");
  for (int m = 0; m < kMedia; ++m) {
    SCOPED_TRACE(FILES[m]);
    EXPECT_GE(files.H[m], 0);
    EXPECT_EQ(read_file(FILES[m]), expected);
    struct stat st;
    ASSERT_EQ(::stat(FILES[m], &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);
    // The viewer started meanwhile must not inherit the handles.
    EXPECT_TRUE(::fcntl(files.H[m], F_GETFD) & FD_CLOEXEC);
    EXPECT_NE(::fcntl(files.H[m], F_GETFL) & O_ACCMODE, O_RDONLY);
  }
  EXPECT_EQ(std::string(FILES[0]), "gas.dat");
  EXPECT_EQ(std::string(FILES[1]), "vapor.dat");
  EXPECT_EQ(std::string(FILES[2]), "water.dat");
}

TEST_F(MediumFilesTest, FoundFilesAreOpenedAsTheyAreAndLoadedWhole) {
  Bytes gas(kRecordBytes, 0);
  gas[4 * 9] = 0x11;  // something no new file holds
  write_file("gas.dat", gas);
  MediumFiles files;
  ASSERT_EQ(prepare_medium_files(files), "");
  EXPECT_EQ(read_file("gas.dat"), gas);  // neither truncated nor rewritten
  EXPECT_EQ(read_file("vapor.dat").size(), static_cast<std::size_t>(kRecordBytes));

  load_medium(files, 0);
  EXPECT_EQ(bits(ISX[9]), 0x11u);
  EXPECT_EQ(bits(ISX[5]), 0u);  // the whole record is replaced, initial values too
  load_medium(files, 1);
  EXPECT_EQ(std::memcmp(ISX, ISX_INITIAL, sizeof ISX), 0);
}

TEST_F(MediumFilesTest, AFileElsewhereOnPathDoesNotCountAsFound) {
  const fs::path other = dir_ / "elsewhere";
  fs::create_directory(other);
  write_file((other / "gas.dat").string(), Bytes(kRecordBytes, 0xAA));
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  ::setenv("PATH", (other.string() + ":" + saved).c_str(), 1);
  MediumFiles files;
  const std::string why = prepare_medium_files(files);
  if (old)
    ::setenv("PATH", saved.c_str(), 1);
  else
    ::unsetenv("PATH");
  ASSERT_EQ(why, "");
  EXPECT_EQ(slot_bits(read_file("gas.dat"), 5), 0x41A00000u);  // created here, initial record
  load_medium(files, 0);
  EXPECT_EQ(bits(ISX[5]), 0x41A00000u);
}

TEST_F(MediumFilesTest, ShortAndLongFilesTouchOnlyTheRecordsBytes) {
  // A 10-byte gas file: slots 0 and 1 come from it; slot 2, of which it holds only two bytes,
  // and every slot after it take the initial values.
  write_file("gas.dat", Bytes{1, 0, 0, 0, 2, 0, 0, 0, 0xCD, 0xAB});
  // A water file with a tail beyond the record.
  Bytes water(kRecordBytes + 7, 0);
  for (int i = 0; i < 7; ++i) water[kRecordBytes + i] = static_cast<unsigned char>(0xF0 + i);
  water[4 * 3] = 0x33;
  write_file("water.dat", water);

  MediumFiles files;
  ASSERT_EQ(prepare_medium_files(files), "");
  EXPECT_EQ(read_file("gas.dat").size(), 10u);  // a found file is not filled up

  ISX[2] = std::bit_cast<float>(0x12345678u);
  ISX[3] = 7.0f;
  load_medium(files, 0);
  EXPECT_EQ(bits(ISX[0]), 1u);
  EXPECT_EQ(bits(ISX[1]), 2u);
  EXPECT_EQ(bits(ISX[2]), 0u);
  EXPECT_EQ(ISX[3], 0.0f);
  EXPECT_EQ(bits(ISX[12]), 0x4479B998u);

  load_medium(files, 2);
  EXPECT_EQ(bits(ISX[3]), 0x33u);
  ISX[3] = 1.5f;
  ASSERT_TRUE(store_medium(files, 2));
  const Bytes after = read_file("water.dat");
  ASSERT_EQ(after.size(), water.size());
  EXPECT_EQ(slot_bits(after, 3), bits(1.5f));
  EXPECT_TRUE(std::equal(after.begin() + kRecordBytes, after.end(), water.begin() + kRecordBytes));

  // A store fills up a short file to the whole record.
  ASSERT_TRUE(store_medium(files, 0));
  EXPECT_EQ(read_file("gas.dat").size(), static_cast<std::size_t>(kRecordBytes));
}

// A file cut short (a start killed while it created the file, a disk that filled) must not
// show the values of the medium loaded before it: what it does not hold whole is initial.
TEST_F(MediumFilesTest, AShortFileLeavesNothingOfThePreviousMedium) {
  struct Case {
    std::size_t length;
  } cases[] = {{0}, {1}, {100}, {263}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // The liquid's record as the previous load left it: every slot something no file holds.
    Bytes liquid(kRecordBytes);
    for (int i = 0; i < kRecordBytes; ++i) liquid[i] = static_cast<unsigned char>(0x40 + i % 7);
    Bytes gas(c.length);
    for (std::size_t i = 0; i < c.length; ++i) gas[i] = static_cast<unsigned char>(0x90 + i % 5);
    write_file("gas.dat", gas);
    write_file("water.dat", liquid);
    MediumFiles files;
    ASSERT_EQ(prepare_medium_files(files), "");
    load_medium(files, 2);
    load_medium(files, 0);
    const std::size_t whole = c.length / 4;
    for (int i = 0; i < kRecordSlots; ++i) {
      SCOPED_TRACE(i);
      if (static_cast<std::size_t>(i) < whole)
        EXPECT_EQ(bits(ISX[i]), slot_bits(gas, i));
      else
        EXPECT_EQ(bits(ISX[i]), bits(ISX_INITIAL[i]));
    }
    EXPECT_EQ(read_file("gas.dat"), gas);  // loading changes nothing in the file
    close_medium_files(files);
  }
}

TEST_F(MediumFilesTest, CreatingLeavesNoUnfinishedFileBehind) {
  MediumFiles files;
  ASSERT_EQ(prepare_medium_files(files), "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"gas.dat", "vapor.dat", "water.dat"}));
  // The handle kept is the file of that name, not a temporary since gone.
  struct stat by_name, by_handle;
  ASSERT_EQ(::stat("gas.dat", &by_name), 0);
  ASSERT_EQ(::fstat(files.H[0], &by_handle), 0);
  EXPECT_EQ(by_name.st_ino, by_handle.st_ino);
  EXPECT_EQ(by_handle.st_nlink, 1u);
}

// A disk that fills while the first start writes a new file: the start is refused, naming the
// file, and nothing of that name is left to be read as a record the next time.
TEST_F(MediumFilesTest, ANewFileThatCannotBeWrittenWholeIsNotLeftBehind) {
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipefd[0]);
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit small = {100, 100};
    std::string out = ::setrlimit(RLIMIT_FSIZE, &small) == 0 ? "" : "skip: no file size limit";
    if (out.empty()) {
      MediumFiles files;
      out = prepare_medium_files(files);
    }
    if (::write(pipefd[1], out.data(), out.size()) < 0) _exit(2);
    _exit(0);
  }
  ::close(pipefd[1]);
  std::string why;
  char buf[256];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;)
    why.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (why.rfind("skip:", 0) == 0) GTEST_SKIP() << why;
  EXPECT_NE(why.find("cannot write the medium file gas.dat"), std::string::npos) << why;
  EXPECT_NE(why.find(std::strerror(EFBIG)), std::string::npos) << why;
  EXPECT_TRUE(fs::is_empty(dir_)) << "a half-made file or its temporary was left";
}

TEST(FreshFile, EachNewFileHasANameOfItsOwnBesideItsFile) {
  WorkFolder folder("orifice-fresh");
  fs::create_directory("sub");
  std::string first, second;
  const int a = create_fresh_beside("sub/vema.dat", first, 0600);
  const int b = create_fresh_beside("sub/vema.dat", second, 0600);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind("sub/.vema.dat.", 0), 0u) << first;
  EXPECT_TRUE(fs::is_regular_file(first));
  struct stat st;
  ASSERT_EQ(::stat(first.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fs::file_size(second), 0u);
  const unsigned char bytes[] = {1, 2, 3};
  EXPECT_EQ(write_and_sync(a, bytes, sizeof bytes), 0);
  EXPECT_EQ(read_file(first), (Bytes{1, 2, 3}));
  EXPECT_TRUE(::fcntl(a, F_GETFD) & FD_CLOEXEC);
  ::close(a);
  ::close(b);
  // A full disk, as /dev/full is, gives its errno.
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(write_and_sync(full, bytes, sizeof bytes), ENOSPC);
  ::close(full);
}

TEST_F(MediumFilesTest, StoreThenLoadGivesBackEveryBit) {
  MediumFiles files;
  ASSERT_EQ(prepare_medium_files(files), "");
  const std::uint32_t patterns[] = {
      0x7FC00001,  // quiet NaN with a payload
      0x7F800001,  // signalling NaN
      0xFFC00000,  // negative NaN
      0x7F800000,  // +infinity
      0xFF800000,  // -infinity
      0x80000000,  // -0
      0x00000001,  // smallest subnormal
      0x3DCCCCCD,  // 0.1
  };
  for (int i = 0; i < kRecordSlots; ++i)
    ISX[i] = std::bit_cast<float>(patterns[i % std::size(patterns)] ^ (i > 7 ? i << 8 : 0));
  std::uint32_t stored[kRecordSlots];
  std::memcpy(stored, ISX, sizeof ISX);

  ASSERT_TRUE(store_medium(files, 1));
  const Bytes file = read_file("vapor.dat");
  ASSERT_EQ(file.size(), static_cast<std::size_t>(kRecordBytes));
  EXPECT_EQ(slot_bits(file, 0), 0x7FC00001u);  // little-endian, slot i at byte 4*i
  EXPECT_EQ(file[4 * 3 + 3], 0x7F);

  std::memcpy(ISX, ISX_INITIAL, sizeof ISX);
  load_medium(files, 1);
  for (int i = 0; i < kRecordSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bits(ISX[i]), stored[i]);
  }
  // The other media keep their own records.
  load_medium(files, 0);
  EXPECT_EQ(std::memcmp(ISX, ISX_INITIAL, sizeof ISX), 0);
}

TEST_F(MediumFilesTest, AStoreThatCannotReachTheFileIsReported) {
  MediumFiles files;
  ASSERT_EQ(prepare_medium_files(files), "");
  ASSERT_TRUE(store_medium(files, 0));

  // A handle open for reading only stands in for a file the system refuses to write.
  const int writable = files.H[1];
  files.H[1] = ::open("vapor.dat", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(files.H[1], 0);
  const Bytes before = read_file("vapor.dat");
  ISX[1] = 99.0f;
  EXPECT_FALSE(store_medium(files, 1));
  EXPECT_EQ(read_file("vapor.dat"), before);
  ::close(writable);

  close_medium_files(files);
  for (int h : files.H) EXPECT_EQ(h, -1);
  EXPECT_FALSE(store_medium(files, 2));  // no file open at all
  ISX[1] = 5.0f;
  load_medium(files, 2);  // nothing to read: the record stays
  EXPECT_EQ(ISX[1], 5.0f);
}

// Runs prepare_medium_files in a child where the process may not create or open what it needs; root
// (the tests run as root in CI) would be let through, so a child drops to an unprivileged
// user first. Returns the message, or "skip: ..." when the test cannot be arranged.
// `guarded` is what must be out of the process's reach for the test to mean anything.
std::string prepare_without_privileges(const char* guarded) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return "skip: no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "skip: no fork";
  if (pid == 0) {
    ::close(pipefd[0]);
    std::string out;
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      out = "skip: cannot drop to uid 65534";
    else if (::access(guarded, W_OK) == 0)
      out = std::string("skip: ") + guarded + " stays writable";
    else {
      MediumFiles files;
      out = prepare_medium_files(files);
      if (out.empty()) out = "(no message)";
    }
    if (::write(pipefd[1], out.data(), out.size()) < 0) _exit(2);
    _exit(0);
  }
  ::close(pipefd[1]);
  std::string message;
  char buf[256];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;)
    message.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return message;
}

TEST_F(MediumFilesTest, AFileThatCannotBeCreatedOrOpenedIsNamedWithTheReason) {
  struct Case {
    const char* name;
    const char* existing;  // a file already there, or null
    const char* reported;  // the file the message must name
  } cases[] = {
      {"unwritable folder", nullptr, "gas.dat"},
      {"read-only file", "vapor.dat", "vapor.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const char* f : FILES) ::unlink(f);
    if (c.existing) {
      // The files before it are writable, the found one is not.
      write_file("gas.dat", Bytes(kRecordBytes, 0));
      ::chmod("gas.dat", 0666);
      write_file(c.existing, Bytes(kRecordBytes, 0));
      ::chmod(c.existing, 0444);
      fs::permissions(dir_, fs::perms::all);
    } else {
      fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    }
    const std::string why = prepare_without_privileges(c.existing ? c.existing : ".");
    if (why.rfind("skip:", 0) == 0) GTEST_SKIP() << why;
    EXPECT_NE(why.find(c.reported), std::string::npos) << why;
    EXPECT_NE(why.find(std::strerror(EACCES)), std::string::npos) << why;
  }
}

// What a medium file may be: a regular file, directly or through the user's own link. Anything
// else is refused before the screen is taken, with the file and the reason named, and whatever
// lies at the other end of a refused link is left as it was.
TEST_F(MediumFilesTest, OnlyARegularFileOrTheUsersOwnLinkToOneIsOpened) {
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directory(elsewhere);
  const Bytes target_bytes(kRecordBytes, 0x5A);
  struct Case {
    const char* name;
    // Makes gas.dat; returns a reason to skip, or empty.
    std::string (*make)(const fs::path& elsewhere);
    const char* refused;  // a word of the reason, or null when the file is to be opened
  } cases[] = {
      {"own link to a file elsewhere",
       [](const fs::path& e) {
         fs::create_symlink(e / "target.dat", "gas.dat");
         return std::string();
       },
       nullptr},
      {"another user's link",
       [](const fs::path& e) {
         fs::create_symlink(e / "target.dat", "gas.dat");
         // The link must belong to somebody else: root can give it away, anybody else cannot.
         if (::geteuid() != 0) return std::string("not root: cannot make a link of another user");
         if (::lchown("gas.dat", 65534, 65534) != 0) return std::string("lchown refused");
         return std::string();
       },
       "symbolic link owned by another user"},
      {"own link to nothing",
       [](const fs::path& e) {
         fs::create_symlink(e / "nothing.dat", "gas.dat");
         return std::string();
       },
       "No such file"},
      {"FIFO",
       [](const fs::path&) {
         return ::mkfifo("gas.dat", 0644) == 0 ? std::string() : std::string("no mkfifo");
       },
       "FIFO"},
      {"own link to /dev/null",
       [](const fs::path&) {
         fs::create_symlink("/dev/null", "gas.dat");
         return std::string();
       },
       "character device"},
      {"folder",
       [](const fs::path&) {
         fs::create_directory("gas.dat");
         return std::string();
       },
       "directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    for (const char* f : FILES) fs::remove_all(f, ec);
    write_file((elsewhere / "target.dat").string(), target_bytes);
    if (const std::string skip = c.make(elsewhere); !skip.empty()) {
      std::printf("[ SKIPPED  ] case \"%s\": %s\n", c.name, skip.c_str());
      continue;
    }
    MediumFiles files;
    const std::string why = prepare_medium_files(files);
    if (c.refused) {
      EXPECT_NE(why.find("gas.dat"), std::string::npos) << why;
      EXPECT_NE(why.find(c.refused), std::string::npos) << why;
      EXPECT_EQ(files.H[0], -1);
      EXPECT_FALSE(fs::exists("vapor.dat"));  // nothing made after the refusal
    } else {
      ASSERT_EQ(why, "");
      load_medium(files, 0);
      EXPECT_EQ(slot_bits(target_bytes, 7), bits(ISX[7]));
      ISX[7] = 3.0f;
      ASSERT_TRUE(store_medium(files, 0));
      EXPECT_EQ(slot_bits(read_file((elsewhere / "target.dat").string()), 7), bits(3.0f));
      EXPECT_TRUE(fs::is_symlink("gas.dat"));
      continue;
    }
    EXPECT_EQ(read_file((elsewhere / "target.dat").string()), target_bytes);
  }
}

// As root a link to a file of the system was opened for writing; now it is not even read.
TEST_F(MediumFilesTest, ARefusedLinkIsNeitherReadNorWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root: cannot make a link owned by another user";
  write_file("system.dat", Bytes(kRecordBytes, 0x77));
  const auto before = fs::last_write_time("system.dat");
  fs::create_symlink(dir_ / "system.dat", "water.dat");
  ASSERT_EQ(::lchown("water.dat", 65534, 65534), 0);
  MediumFiles files;
  const std::string why = prepare_medium_files(files);
  EXPECT_NE(why.find("water.dat"), std::string::npos) << why;
  EXPECT_EQ(files.H[2], -1);
  load_medium(files, 2);
  EXPECT_EQ(std::memcmp(ISX, ISX_INITIAL, sizeof ISX), 0);
  EXPECT_EQ(read_file("system.dat"), Bytes(kRecordBytes, 0x77));
  EXPECT_EQ(fs::last_write_time("system.dat"), before);
}

}  // namespace
