// The main loop on the memory console: menu, form, store, viewer and back, with real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "con/console.h"
#include "con/memory_console.h"
#include "record/cp866.h"
#include "record/medium_files.h"
#include "record/record.h"
#include "shell/shell.h"
#include "tests/program_globals.h"
#include "tests/work_folder.h"

namespace {

namespace fs = std::filesystem;
using con::ext;
using con::MemoryBackend;
using Bytes = std::vector<unsigned char>;

Bytes read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t slot_bits(const Bytes& file, int slot) {
  std::uint32_t b = 0;
  for (int i = 0; i < 4; ++i) b |= std::uint32_t{file[4 * slot + i]} << (8 * i);
  return b;
}

// What the screen showed at each wait for a key.
struct Seen {
  int bar_row;           // screen row of the menu's selection bar, 0 when none is shown
  std::string field0;    // the form's first value cells
  std::string box_line;  // row 2, where a box at column 1, row 1 shows its message
};

class RecordingBackend : public MemoryBackend {
 public:
  int read_key(const con::Screen& screen) override {
    Seen s{0, text_at(56, 2, 12), text_at(2, 2, 46)};
    for (int y = 10; y <= 13; ++y)
      if (attr_at(6, y) == 0x30) s.bar_row = y;
    seen.push_back(s);
    return MemoryBackend::read_key(screen);
  }
  std::vector<Seen> seen;
};

int safe_points = 0;
void count_safe_point() { ++safe_points; }

// Entries of the menu: Down from gas, n times, then Enter.
constexpr int kDown = ext(con::kDown);

class MainLoopTest : public ProgramGlobals {
 protected:
  void SetUp() override {
    std::memcpy(ISX, ISX_INITIAL, sizeof ISX);
    // A harmless viewer: it keeps a copy of the medium file as it stands when it runs.
    std::strcpy(PATHEDIT, "cp water.dat viewed.dat; : ");
    safe_points = 0;
    ASSERT_EQ(prepare_medium_files(files_), "");
  }
  void TearDown() override { close_medium_files(files_); }

  // Water in a 100 mm pipe, a job the calculation sizes without complaint.
  void store_water_job() {
    ISX[1] = 63;
    ISX[2] = 10;
    ISX[3] = 63;
    ISX[4] = 25000;
    ISX[6] = 5;
    ISX[7] = 1;
    ISX[8] = 0.5f;
    ISX[9] = 100;
    ISX[10] = 0.1f;
    ISX[12] = 998.9f;
    ASSERT_TRUE(store_medium(files_, 2));
    std::memcpy(ISX, ISX_INITIAL, sizeof ISX);
  }

  WorkFolder folder_{"orifice-loop"};
  MediumFiles files_;
};

TEST_F(MainLoopTest, EscOrTheExitEntryEndsTheLoopTouchingNothing) {
  struct Case {
    const char* name;
    std::vector<int> keys;
  } cases[] = {{"Esc", {con::kEsc}}, {"exit entry", {kDown, kDown, kDown, con::kEnter}}};
  const Bytes gas = read_file("gas.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBackend mem;
    for (int k : c.keys) mem.keys({k});
    run_main_loop(files_, count_safe_point);
    EXPECT_EQ(mem.keys_left(), 0u);
    ASSERT_FALSE(mem.seen.empty());
    EXPECT_EQ(mem.seen.front().bar_row, 10);  // the first menu opens on gas
    EXPECT_EQ(mem.suspends, 0);
    EXPECT_EQ(safe_points, 0);
    EXPECT_EQ(read_file("gas.dat"), gas);
    // The menu's window is gone; what is left is the cleared screen.
    for (int y = 1; y <= con::kRows; ++y)
      ASSERT_EQ(mem.text_at(1, y, con::kColumns), std::string(con::kColumns, ' ')) << y;
    EXPECT_EQ(mem.attr_at(40, 12), 0x08);
  }
}

TEST_F(MainLoopTest, EscInTheFormStoresNothingAndTheMenuReopensOnThatMedium) {
  RecordingBackend mem;
  const Bytes water = read_file("water.dat");
  mem.keys({kDown, kDown, con::kEnter});  // liquid
  mem.type("25");
  mem.keys({con::kEsc});    // the edit stays in memory only
  mem.keys({con::kEnter});  // liquid again, the bar already on it
  mem.keys({con::kEsc, con::kEsc});
  run_main_loop(files_);
  EXPECT_EQ(mem.keys_left(), 0u);
  ASSERT_EQ(mem.seen.size(), 9u);
  EXPECT_EQ(mem.seen[6].bar_row, 12);             // the second menu, on liquid
  EXPECT_EQ(mem.seen[7].field0, "0           ");  // the file's value, not the 25 typed
  EXPECT_EQ(read_file("water.dat"), water);
  EXPECT_EQ(std::memcmp(ISX, ISX_INITIAL, sizeof ISX), 0);
  EXPECT_EQ(mem.suspends, 0);
}

TEST_F(MainLoopTest, ASuccessfulCalculationIsStoredThenShownThenTheFormReopens) {
  struct Case {
    const char* name;
    bool store_fails;
  } cases[] = {{"store succeeds", false}, {"store fails", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_water_job();
    const Bytes job = read_file("water.dat");
    std::error_code ec;
    fs::remove("viewed.dat", ec);
    fs::remove("vema.dat", ec);
    safe_points = 0;
    int writable = -1;
    if (c.store_fails) {
      // A handle the system refuses to write through stands in for a full or failing disk.
      writable = files_.H[2];
      files_.H[2] = ::open("water.dat", O_RDONLY | O_CLOEXEC);
      ASSERT_GE(files_.H[2], 0);
    }

    RecordingBackend mem;
    mem.keys({kDown, kDown, con::kEnter});
    for (int field = 0; field < 12; ++field) mem.keys({con::kEnter});  // Enter down to the last
    if (c.store_fails) mem.keys({'x'});                                // closes the error box
    mem.keys({con::kEsc, con::kEsc});                                  // form, then menu
    run_main_loop(files_, count_safe_point);
    EXPECT_EQ(mem.keys_left(), 0u);

    EXPECT_EQ(mem.suspends, 1);
    EXPECT_EQ(mem.resumes, 1);
    EXPECT_EQ(safe_points, 2);            // after the store, after the viewer
    EXPECT_TRUE(fs::exists("vema.dat"));  // the report the viewer is given
    const Bytes stored = read_file("water.dat");
    const Bytes viewed = read_file("viewed.dat");
    ASSERT_EQ(viewed.size(), static_cast<std::size_t>(kRecordBytes));
    // The form reopens on the same medium without the menu in between.
    const Seen& after_viewer = mem.seen[mem.seen.size() - 2];
    EXPECT_EQ(after_viewer.bar_row, 0);
    EXPECT_EQ(after_viewer.field0, "63          ");

    if (!c.store_fails) {
      // Stored before the viewer started, with the results: the bore in 50 and its copy in 65.
      EXPECT_EQ(viewed, stored);
      EXPECT_NE(slot_bits(stored, 50), 0u);
      EXPECT_EQ(slot_bits(stored, 65), slot_bits(stored, 50));
      EXPECT_EQ(slot_bits(stored, 50), std::bit_cast<std::uint32_t>(ISX[50]));
    } else {
      const std::string message = u8" Не удалось сохранить файл water.dat"_866;
      const Seen& box = mem.seen[mem.seen.size() - 3];
      EXPECT_EQ(box.box_line, message + std::string(46 - message.size(), ' '));
      EXPECT_EQ(stored, job);
      EXPECT_EQ(viewed, job);
      ::close(files_.H[2]);
      files_.H[2] = writable;
    }
  }
}

// After the viewer the form shows the record as the file holds it, not as memory left it: here
// the "viewer" itself puts 77 into the largest flow (slot 1, bytes 4-7) of water.dat.
TEST_F(MainLoopTest, TheFormReopensOnTheRecordReadBackFromTheFile) {
  store_water_job();
  std::strcpy(PATHEDIT, "printf '\\0\\0\\232B'|dd of=water.dat bs=1 seek=4 conv=notrunc 2>&-;: ");
  RecordingBackend mem;
  mem.keys({kDown, kDown, con::kEnter});
  for (int field = 0; field < 12; ++field) mem.keys({con::kEnter});
  mem.keys({con::kEsc, con::kEsc});
  run_main_loop(files_);
  EXPECT_EQ(mem.keys_left(), 0u);
  EXPECT_EQ(slot_bits(read_file("water.dat"), 1), 0x429A0000u);  // 77.0
  EXPECT_EQ(mem.seen[mem.seen.size() - 2].field0, "77          ");
}

}  // namespace
