// The cost of the drawing comparison for one frame: a window moved one cell on the calculator's
// 80 x 25 (the shifts are looked for on every row), and a page scrolled one line on a large
// terminal as the viewer fills it.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "con/console.h"
#include "con/terminal_drawing.h"

namespace {

// An output that can shift and erase, and only counts what it is asked to do.
struct CountingOutput : con::CellOutput {
  long puts = 0, shifts = 0;
  int columns, rows;
  CountingOutput(int c, int r) : columns(c), rows(r) {}
  void put_cell(int, int, std::uint8_t, std::uint8_t) override { ++puts; }
  void end_frame(int, int, bool) override {}
  bool erase_all() override { return true; }
  bool looks_erased(std::uint8_t ch, std::uint8_t attr) const override {
    return ch == ' ' && attr == 0x07;
  }
  bool can_erase_to_end() const override { return true; }
  bool can_shift(int c, int r) const override { return c == columns && r == rows; }
  void insert_cell(int, int) override { ++shifts; }
  void delete_cell(int, int) override { ++shifts; }
  void insert_row(int) override { ++shifts; }
  void delete_row(int) override { ++shifts; }
};

con::Screen blank(int columns, int rows) {
  con::Screen s;
  s.columns = columns;
  s.rows = rows;
  s.cells = con::CellBytes(static_cast<std::size_t>(columns * rows * 2));
  for (std::size_t i = 0; i < s.cells.size(); i += 2) {
    s.cells[i] = ' ';
    s.cells[i + 1] = 0x07;
  }
  return s;
}

void put(con::Screen& s, int x, int y, std::uint8_t ch, std::uint8_t attr) {
  const std::size_t i = static_cast<std::size_t>((y * s.columns + x) * 2);
  s.cells[i] = ch;
  s.cells[i + 1] = attr;
}

// The parameter form, 70 x 22, alternately at columns 1 and 2.
void BM_Draw_WindowMovedOneCell(benchmark::State& state) {
  con::Screen at[2] = {blank(80, 25), blank(80, 25)};
  for (int k = 0; k < 2; ++k)
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 70; ++x)
        put(at[k], x + k, y, static_cast<std::uint8_t>('A' + (x * 3 + y) % 26), 0x1B);
  con::ShownScreen shown;
  CountingOutput out(80, 25);
  shown.draw(at[0], out);
  int k = 0;
  for (auto _ : state) {
    k ^= 1;
    benchmark::DoNotOptimize(shown.draw(at[k], out));
  }
  state.counters["cells sent"] =
      benchmark::Counter(static_cast<double>(out.puts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Draw_WindowMovedOneCell);

// A page of text under a status line, scrolled one line down and back, on columns x rows.
void BM_Draw_PageScrolledOneLine(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  con::Screen at[2] = {blank(columns, rows), blank(columns, rows)};
  for (int k = 0; k < 2; ++k) {
    for (int y = 0; y < rows - 1; ++y)
      for (int x = 0; x < columns * 2 / 3; ++x)
        put(at[k], x, y, static_cast<std::uint8_t>('!' + (x + (y + k) * 7) % 90), 0x07);
    for (int x = 0; x < columns; ++x) put(at[k], x, rows - 1, k ? '2' : '1', 0x30);
  }
  con::ShownScreen shown;
  CountingOutput out(columns, rows);
  shown.draw(at[0], out);
  int k = 0;
  for (auto _ : state) {
    k ^= 1;
    benchmark::DoNotOptimize(shown.draw(at[k], out));
  }
  state.counters["cells sent"] =
      benchmark::Counter(static_cast<double>(out.puts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Draw_PageScrolledOneLine)->Args({80, 25})->Args({200, 60});

}  // namespace
