// The drawing comparison, and terminfo strings made fit to write without tputs.
//
// A frame first looks for rows that moved one row up or down, then, row by row, for a part of
// the row that moved one cell left or right: a window moved with Ctrl+arrows leaves everything
// in and around it one cell away from where the terminal shows it, which would otherwise mean
// sending every cell of it again. Each way is priced roughly in bytes (a cursor placement, the
// cells, the shifts) and the cheapest is taken; a shift is undone after the moved part when
// what lies beyond it did not move.
#include "con/terminal_drawing.h"

#include <cstddef>
#include <vector>

namespace con {
namespace {

// A cell as the comparison sees it: the character in the low byte, the attribute above it, or
// kErased for a cell the terminal erased (what a shift brings in).
constexpr int kErased = -1;
using Row = std::vector<int>;

// Rough costs in bytes, enough to choose between ways of sending a frame.
constexpr int kJump = 6;  // placing the cursor elsewhere
constexpr int kCell = 2;  // a cell: a glyph of one to three bytes, now and then colours
constexpr int kShiftCost = kJump + 3;  // placing the cursor and one insert or delete

int cell_value(const Screen& s, int x, int y, const CellOutput& out) {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(s.columns) +
                         static_cast<std::size_t>(x)) *
                        2;
  return out.shown_as(s.cells[i], s.cells[i + 1]);
}

Row row_of(const Screen& s, int y, const CellOutput& out) {
  Row row(static_cast<std::size_t>(s.columns));
  for (int x = 0; x < s.columns; ++x) row[static_cast<std::size_t>(x)] = cell_value(s, x, y, out);
  return row;
}

// Whether a cell shown as `shown` already shows `wanted`.
bool shows(int shown, int wanted, const CellOutput& out) {
  if (shown == wanted) return true;
  return shown == kErased && out.looks_erased(static_cast<std::uint8_t>(wanted & 0xFF),
                                              static_cast<std::uint8_t>(wanted >> 8));
}

// Where the row's blank end begins: from there on every cell looks erased.
std::size_t blank_end(const Row& want, const CellOutput& out) {
  std::size_t x = want.size();
  while (x > 0 && shows(kErased, want[x - 1], out)) --x;
  return x;
}

// What sending the cells of `want` that `have` does not show costs: a cursor placement for each
// run of them, short gaps between them sent along rather than jumped over; from `end` on they
// are erased in one go.
int row_cost(const Row& have, const Row& want, const CellOutput& out, std::size_t end) {
  int cost = 0, last = -1;
  for (std::size_t x = 0; x < want.size(); ++x) {
    if (shows(have[x], want[x], out)) continue;
    if (x >= end) return cost + kJump + 3;
    const int at = static_cast<int>(x);
    const int gap = at - last - 1;
    cost += last >= 0 && gap * kCell < kJump ? (gap + 1) * kCell : kJump + kCell;
    last = at;
  }
  return cost;
}

int row_cost(const Row& have, const Row& want, const CellOutput& out) {
  return row_cost(have, want, out, out.can_erase_to_end() ? blank_end(want, out) : want.size());
}

// One shift of a row's cells or of the screen's rows, at index `at`.
struct Shift {
  bool insert;  // an erased item comes in at `at` (else the item at `at` goes)
  int at;
};
struct Plan {
  Shift shifts[2];
  int count = 0;
};

template <class Item>
void apply(std::vector<Item>& items, Shift s, const Item& erased) {
  if (s.insert) {
    items.insert(items.begin() + s.at, erased);
    items.pop_back();
  } else {
    items.erase(items.begin() + s.at);
    items.push_back(erased);
  }
}

// The plans worth pricing for `have` to become `want`, whose items differ from `first` to `last`:
// none; a shift at the first; and that shift undone where the moved items end, or after the
// last, so that what lies beyond stays where it is. An insert pushes the last item out, so
// there the undoing delete comes first.
template <class Item>
std::vector<Plan> plans_for(const std::vector<Item>& have, const std::vector<Item>& want, int first,
                            int last) {
  const int size = static_cast<int>(want.size());
  auto at = [](const std::vector<Item>& v, int i) -> const Item& {
    return v[static_cast<std::size_t>(i)];
  };
  std::vector<Plan> plans;
  plans.push_back({{{true, first}}, 1});
  plans.push_back({{{false, first}}, 1});
  // Moved down (right): want[first + 1 ..] is have[first ..] up to have[moved - 1].
  int moved = first + 1;
  while (moved < size && at(want, moved) == at(have, moved - 1)) ++moved;
  for (int undo : {moved - 1, last})
    if (undo > first && undo < size) plans.push_back({{{false, undo}, {true, first}}, 2});
  // Moved up (left): want[first ..] is have[first + 1 ..] up to want[moved - 1].
  moved = first;
  while (moved + 1 < size && at(want, moved) == at(have, moved + 1)) ++moved;
  for (int undo : {moved, last + 1})
    if (undo > first && undo < size) plans.push_back({{{false, first}, {true, undo}}, 2});
  return plans;
}

// The first and last index of `have` that does not show `want`; false when all do.
template <class Item, class Shows>
bool differing_span(const std::vector<Item>& have, const std::vector<Item>& want, Shows shows_item,
                    int& first, int& last) {
  first = last = -1;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (shows_item(have[i], want[i])) continue;
    if (first < 0) first = static_cast<int>(i);
    last = static_cast<int>(i);
  }
  return first >= 0;
}

// The cheapest plan for `have` to become `want`, and `have` as that plan leaves it. `price` is
// what the items then still cost.
template <class Item, class Shows, class Price>
Plan cheapest(std::vector<Item>& have, const std::vector<Item>& want, const Item& erased,
              Shows shows_item, Price price) {
  int first, last;
  if (!differing_span(have, want, shows_item, first, last)) return {};
  Plan best;
  std::vector<Item> best_items = have;
  int best_cost = price(have);
  for (const Plan& plan : plans_for(have, want, first, last)) {
    std::vector<Item> items = have;
    for (int i = 0; i < plan.count; ++i) apply(items, plan.shifts[i], erased);
    const int cost = price(items) + plan.count * kShiftCost;
    if (cost < best_cost) {
      best_cost = cost;
      best = plan;
      best_items = std::move(items);
    }
  }
  have = std::move(best_items);
  return best;
}

}  // namespace

bool ShownScreen::draw(const Screen& screen, CellOutput& out) {
  const bool whole = !known_ || screen.columns != shown_.columns || screen.rows != shown_.rows;
  bool changed = whole || screen.cursor_x != shown_.cursor_x || screen.cursor_y != shown_.cursor_y;
  const int columns = screen.columns, rows = screen.rows;
  // Most key waits find the screen as it was shown (a key that changed nothing, the bytes of a
  // long paste): nothing to plan.
  if (!changed && screen.cells == shown_.cells) return false;

  if (whole) {
    const bool erased = out.erase_all();
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        const int v = cell_value(screen, x, y, out);
        if (erased && shows(kErased, v, out)) continue;
        out.put_cell(x, y, static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8));
      }
  } else {
    std::vector<Row> have(static_cast<std::size_t>(rows)), want(have.size());
    for (int y = 0; y < rows; ++y) {
      have[static_cast<std::size_t>(y)] = row_of(shown_, y, out);
      want[static_cast<std::size_t>(y)] = row_of(screen, y, out);
    }
    const bool shifting = out.can_shift(columns, rows);
    const Row erased_row(static_cast<std::size_t>(columns), kErased);
    auto row_shows = [&](const Row& h, const Row& w) { return row_cost(h, w, out) == 0; };
    if (shifting) {
      auto price = [&](const std::vector<Row>& h) {
        int cost = 0;
        for (std::size_t y = 0; y < h.size(); ++y) cost += row_cost(h[y], want[y], out);
        return cost;
      };
      const Plan plan = cheapest(have, want, erased_row, row_shows, price);
      for (int i = 0; i < plan.count; ++i) {
        const Shift& s = plan.shifts[i];
        if (s.insert)
          out.insert_row(s.at);
        else
          out.delete_row(s.at);
        changed = true;
      }
    }
    for (int y = 0; y < rows; ++y) {
      Row& h = have[static_cast<std::size_t>(y)];
      const Row& w = want[static_cast<std::size_t>(y)];
      if (shifting) {
        auto cell_shows = [&](int a, int b) { return shows(a, b, out); };
        auto price = [&](const Row& r) { return row_cost(r, w, out); };
        const Plan plan = cheapest(h, w, kErased, cell_shows, price);
        for (int i = 0; i < plan.count; ++i) {
          const Shift& s = plan.shifts[i];
          if (s.insert)
            out.insert_cell(s.at, y);
          else
            out.delete_cell(s.at, y);
          changed = true;
        }
      }
      // A blank end that needs more than a few cells sent is erased in one go.
      std::size_t end = w.size();
      if (out.can_erase_to_end()) {
        end = blank_end(w, out);
        if (row_cost(h, w, out, end) >= row_cost(h, w, out, w.size())) end = w.size();
      }
      for (std::size_t x = 0; x < w.size(); ++x) {
        const int v = w[x];
        if (shows(h[x], v, out)) continue;
        changed = true;
        if (x >= end) {
          out.erase_to_end(static_cast<int>(x), y);
          break;
        }
        out.put_cell(static_cast<int>(x), y, static_cast<std::uint8_t>(v & 0xFF),
                     static_cast<std::uint8_t>(v >> 8));
      }
    }
  }
  if (!changed) return false;
  shown_ = screen;
  known_ = true;
  out.end_frame(screen.cursor_x - 1, screen.cursor_y - 1, whole);
  return true;
}

std::string without_padding(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      const std::size_t end = s.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace con
