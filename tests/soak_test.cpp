// Random keys on the memory console: the menu, the form and the main loop fed seeded random key
// codes, from every kind of medium file the program may find. Nothing may throw or fault (the
// sanitizer build runs this too), a medium file may change only by a store, every store holds
// the record as it stands in memory, and Esc always leaves.
//
// ORIFICE_SOAK_KEYS sets the keys per start (default 36000); ORIFICE_SOAK_SEED the first seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "con/console.h"
#include "con/memory_console.h"
#include "record/medium_files.h"
#include "record/record.h"
#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/liquid_example.h"
#include "tests/work_folder.h"
#include "win/win_module.h"

namespace {

using con::ext;
using Bytes = std::vector<unsigned char>;

unsigned long env_number(const char* name, unsigned long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const unsigned long n = std::strtoul(v, &end, 10);
  return *end ? fallback : n;
}

const unsigned long kKeysPerRun = env_number("ORIFICE_SOAK_KEYS", 36000);
const unsigned long kFirstSeed = env_number("ORIFICE_SOAK_SEED", 1);

// After the random keys, Esc after Esc: an error box, the form and the menu each take one.
constexpr int kEscToLeave = 4;

Bytes read_file(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const char* name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes record_bytes() {
  Bytes b(kRecordBytes);
  for (int i = 0; i < kRecordSlots; ++i) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(ISX[i]);
    for (int k = 0; k < 4; ++k) b[4 * i + k] = static_cast<unsigned char>(bits >> (8 * k));
  }
  return b;
}

// A random key, weighted so that values get typed and Enter reaches the calculation now and
// then; Esc is rare, since it leaves the form or the program.
class RandomKeys {
 public:
  explicit RandomKeys(unsigned long seed) : rng_(static_cast<std::mt19937::result_type>(seed)) {}
  int next() {
    // Now and then Enter field after field down to the last, as a user does on a record
    // already filled in: without it random keys would hardly ever reach a calculation.
    if (enters_left_ > 0) {
      --enters_left_;
      return con::kEnter;
    }
    if (std::uniform_int_distribution<int>(0, 49)(rng_) == 0) enters_left_ = 14;
    static const int kExtended[] = {con::kUp,       con::kDown,     con::kLeft,     con::kRight,
                                    con::kF1,       con::kIns,      con::kDel,      con::kCtrlUp,
                                    con::kCtrlDown, con::kCtrlLeft, con::kCtrlRight};
    const int pick = std::uniform_int_distribution<int>(0, 99)(rng_);
    if (pick < 38) return '0' + std::uniform_int_distribution<int>(0, 9)(rng_);
    if (pick < 60) return con::kEnter;
    if (pick < 66) return "aZqxP"[std::uniform_int_distribution<int>(0, 4)(rng_)];
    if (pick < 70) return 0xA0 + std::uniform_int_distribution<int>(0, 15)(rng_);  // CP866 а..п
    if (pick < 76) return con::kBackspace;
    if (pick < 98) {
      const int n = std::uniform_int_distribution<int>(0, std::size(kExtended) - 1)(rng_);
      return ext(kExtended[n]);
    }
    return con::kEsc;
  }

 private:
  std::mt19937 rng_;
  int enters_left_ = 0;
};

// Progress seen by the watchdog: a calculation that never ends would leave the keys unread.
std::atomic<unsigned long> g_keys_read{0};

// Fails the whole run, naming where, when no key has been asked for in a long time.
class Watchdog {
 public:
  explicit Watchdog(std::string where) : where_(std::move(where)), thread_([this] { watch(); }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }

 private:
  void watch() {
    unsigned long last = g_keys_read;
    auto since = std::chrono::steady_clock::now();
    while (!done_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const unsigned long now = g_keys_read;
      if (now != last) {
        last = now;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(20)) {
        // The inputs as the calculation found them (read while it runs: they are only read).
        std::fprintf(stderr,
                     "soak: no key asked for in 20 s after key %lu (%s): the program hangs"
                     " on the inputs",
                     now, where_.c_str());
        for (int i = 1; i <= 16; ++i) std::fprintf(stderr, " %g", static_cast<double>(ISX[i]));
        std::fprintf(stderr, "\n");
        std::_Exit(3);
      }
    }
  }
  std::string where_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// The console: random keys while the budget lasts, then Esc until the screens let go. At every
// wait for a key the medium files must be as the last store left them.
class SoakBackend : public con::MemoryBackend {
 public:
  SoakBackend(unsigned long seed, unsigned long keys) : keys_(seed), budget_(keys) {}
  int read_key(const con::Screen&) override {
    ++g_keys_read;
    ++waits;
    if (check_files) check_files();
    if (given_ < budget_) {
      ++given_;
      return keys_.next();
    }
    if (++escs_ > kEscToLeave) throw std::runtime_error("Esc after Esc does not leave");
    return con::kEsc;
  }
  bool spent() const { return given_ >= budget_; }
  int escs() const { return escs_; }
  void (*check_files)() = nullptr;

 private:
  RandomKeys keys_;
  unsigned long budget_, given_ = 0;
  int escs_ = 0;
};

// What the medium files held after the last store; compared at every key and safe point.
struct Files {
  Bytes held[kMedia];
  int stores = 0, views = 0;
  bool after_store = true;  // the loop calls its safe point after a store, then after the viewer
};
Files* g_files = nullptr;

void expect_files_unchanged() {
  for (int m = 0; m < kMedia; ++m)
    if (read_file(FILES[m]) != g_files->held[m]) {
      ADD_FAILURE() << FILES[m] << " changed without a store";
      g_files->held[m] = read_file(FILES[m]);
    }
}

void at_safe_point() {
  Files& f = *g_files;
  if (!f.after_store) {
    ++f.views;
    expect_files_unchanged();  // the viewer ran in between
    f.after_store = true;
    return;
  }
  f.after_store = false;
  ++f.stores;
  // One file holds the record as it stands in memory, its tail beyond the record kept; the
  // others are as they were.
  const Bytes record = record_bytes();
  int holding = 0;
  for (int m = 0; m < kMedia; ++m) {
    const Bytes now = read_file(FILES[m]);
    const Bytes& before = f.held[m];
    const bool holds =
        now.size() >= record.size() && std::equal(record.begin(), record.end(), now.begin()) &&
        (before.size() <= record.size() ||
         std::equal(before.begin() + kRecordBytes, before.end(), now.begin() + kRecordBytes));
    if (holds)
      ++holding;
    else if (now != before)
      ADD_FAILURE() << FILES[m] << " changed but does not hold the record";
    f.held[m] = now;
  }
  EXPECT_GE(holding, 1) << "a store left no file holding the record";
}

enum class Start { kMissing, kValid, kShort, kRandomBits };
const char* start_name(Start s) {
  switch (s) {
    case Start::kMissing:
      return "missing files";
    case Start::kValid:
      return "valid files";
    case Start::kShort:
      return "short files";
    case Start::kRandomBits:
      return "random bits";
  }
  return "";
}

// Lays out the medium files a start finds.
void make_files(Start start, std::mt19937& rng) {
  switch (start) {
    case Start::kMissing:
      return;
    case Start::kValid:
      for (int m = 0; m < kMedia; ++m) {
        load_liquid_example();
        if (m != 2) ISX[15] = 1.3f;  // gas and steam have an adiabatic exponent
        if (m == 0) ISX[16] = 1;
        write_file(FILES[m], record_bytes());
      }
      std::memcpy(ISX, ISX_INITIAL, sizeof ISX);
      return;
    case Start::kShort:
    case Start::kRandomBits:
      for (int m = 0; m < kMedia; ++m) {
        const std::size_t length =
            start == Start::kShort ? std::uniform_int_distribution<std::size_t>(0, 263)(rng)
                                   : kRecordBytes + std::uniform_int_distribution<int>(0, 8)(rng);
        Bytes b(length);
        for (unsigned char& c : b) c = static_cast<unsigned char>(rng());
        write_file(FILES[m], b);
      }
      return;
  }
}

class Soak : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(saved_isx_, ISX, sizeof ISX);
    std::memcpy(saved_pathedit_, PATHEDIT, sizeof PATHEDIT);
    std::memcpy(ISX, ISX_INITIAL, sizeof ISX);
    win_module::discard_pushed_keys();
    // A viewer that does nothing: the shell runs and ends.
    std::memset(PATHEDIT, 0, sizeof PATHEDIT);
    std::strcpy(PATHEDIT, ": ");
  }
  void TearDown() override {
    std::memcpy(ISX, saved_isx_, sizeof ISX);
    std::memcpy(PATHEDIT, saved_pathedit_, sizeof PATHEDIT);
    win_module::discard_pushed_keys();
  }
  float saved_isx_[kRecordSlots];
  char saved_pathedit_[sizeof PATHEDIT];
};

TEST_F(Soak, TheMainLoopFromEveryKindOfMediumFile) {
  int stores = 0;
  for (Start start : {Start::kMissing, Start::kValid, Start::kShort, Start::kRandomBits}) {
    const unsigned long seed = kFirstSeed + static_cast<unsigned long>(start);
    SCOPED_TRACE(std::string(start_name(start)) + ", seed " + std::to_string(seed));
    WorkFolder folder("orifice-soak");
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    make_files(start, rng);
    Watchdog watchdog(start_name(start));

    MediumFiles files;
    ASSERT_EQ(prepare_medium_files(files), "");
    Files seen;
    for (int m = 0; m < kMedia; ++m) seen.held[m] = read_file(FILES[m]);
    g_files = &seen;
    SoakBackend mem(seed, kKeysPerRun);
    mem.check_files = expect_files_unchanged;
    // Esc in the menu (or its exit entry) ends the loop before the keys are spent: the program
    // is started again, as its user would, on the same files.
    int runs = 0;
    while (!mem.spent() || runs == 0) {
      ++runs;
      run_main_loop(files, at_safe_point);
      win_module::discard_pushed_keys();
    }
    EXPECT_LE(mem.escs(), kEscToLeave);
    expect_files_unchanged();
    g_files = nullptr;
    stores += seen.stores;
    std::printf("[ SOAK     ] %s: %lu keys, %d runs, %d stores, %d viewer runs\n",
                start_name(start), kKeysPerRun, runs, seen.stores, seen.views);
  }
  // Random keys that never reach a successful calculation would test the store not at all.
  EXPECT_GT(stores, 0);
}

TEST_F(Soak, TheMenuAloneGivesOnlyItsResults) {
  SoakBackend mem(kFirstSeed + 10, kKeysPerRun);
  Watchdog watchdog("menu");
  short POS = 0;
  int results = 0;
  while (!mem.spent()) {
    const short I = GLAVK(POS);
    ASSERT_GE(I, -1);
    ASSERT_LE(I, 3);
    POS = static_cast<short>(I < 0 ? 0 : 2 * (I % 3));
    ++results;
  }
  EXPECT_GT(results, 1);
}

TEST_F(Soak, TheFormAloneOnEveryMedium) {
  WorkFolder folder("orifice-soak-form");
  for (short VER = 0; VER < kMedia; ++VER) {
    SCOPED_TRACE(VER);
    load_liquid_example();
    SoakBackend mem(kFirstSeed + 20 + VER, kKeysPerRun);
    Watchdog watchdog("form");
    int successes = 0;
    while (!mem.spent()) {
      // The slots no form edits keep their values whatever is typed, unless a calculation ran.
      const float pipe_expansion = ISX[13];
      const short got = DIAFR(VER);
      ASSERT_TRUE(got == 0 || got == -1) << got;
      if (got == 0)
        ++successes;
      else
        EXPECT_EQ(std::bit_cast<std::uint32_t>(ISX[13]),
                  std::bit_cast<std::uint32_t>(pipe_expansion));
      win_module::discard_pushed_keys();
    }
    std::printf("[ SOAK     ] form %d: %d calculations\n", VER, successes);
  }
}

}  // namespace
