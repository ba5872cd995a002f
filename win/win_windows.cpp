// Window records: opening a framed window with its shadow over whatever lies on the screen,
// its frame and title, closing it by putting back the cells it covered, and the fly animation.
#include <cstdlib>
#include <utility>

#include "con/console.h"
#include "win/WIN.h"
#include "win/win_module.h"

int WIN_FLY_STYLE = 0;

TWCB::TWCB(TWCB&& other) noexcept
    : X1(other.X1),
      Y1(other.Y1),
      X(other.X),
      Y(other.Y),
      L(other.L),
      H(other.H),
      R(other.R),
      B(other.B),
      HD(other.HD),
      SIZE(other.SIZE),
      P(std::exchange(other.P, nullptr)) {}

TWCB& TWCB::operator=(TWCB&& other) noexcept {
  if (this != &other) {
    std::free(P);
    X1 = other.X1;
    Y1 = other.Y1;
    X = other.X;
    Y = other.Y;
    L = other.L;
    H = other.H;
    R = other.R;
    B = other.B;
    HD = other.HD;
    SIZE = other.SIZE;
    P = std::exchange(other.P, nullptr);
  }
  return *this;
}

TWCB::~TWCB() { std::free(P); }

namespace win_module {
void* heap_allocate(std::size_t size) { return std::malloc(size); }
Allocator allocate_save_area = &heap_allocate;
}  // namespace win_module

namespace {

bool flying() { return (WIN_FLY_STYLE & 1) != 0; }

}  // namespace

void WIN_FLY(int STYLE) { WIN_FLY_STYLE = STYLE; }

TWCB WIN_INIT(int X, int Y, int L, int H, int C) {
  TWCB W{};
  if (X + L > con::kColumns || Y + H > con::kRows) {
    con::stdout_write("\nWIN: init1:Domain error");
    return W;
  }
  // Only a window placed left of column 1 or above row 1 gets past the first test this large.
  const int SIZE = (L + 1) * (H + 1) * 2;
  if (SIZE > con::kBufferSize) {
    con::stdout_write("\nWIN: init2:Domain error");
    return W;
  }
  char* area = static_cast<char*>(win_module::allocate_save_area(static_cast<std::size_t>(SIZE)));
  if (area == nullptr) {
    // The program's entry gives the terminal back before it writes the message, or the message
    // would land inside the screen.
    throw con::ProgramEnd{1, "\nWIN:Not enout memory for next window! Aborted.\n",
                          con::ProgramEnd::kStandardOutput};
  }
  W.P = area;
  W.SIZE = static_cast<std::int16_t>(SIZE);
  W.HD = 0;
  W.X1 = static_cast<std::int16_t>(X);
  W.Y1 = static_cast<std::int16_t>(Y);
  W.L = static_cast<std::int16_t>(L);
  W.H = static_cast<std::int16_t>(H);
  // In fly mode the window appears in the top-left corner and WIN_DOFLY brings it home.
  const int x = flying() ? 1 : X;
  const int y = flying() ? 1 : Y;
  W.X = static_cast<std::int16_t>(x);
  W.Y = static_cast<std::int16_t>(y);
  W.R = static_cast<std::int16_t>(x + L);
  W.B = static_cast<std::int16_t>(y + H);

  con::gettext(x, y, x + L, y + H, W.P);
  // The shadow is the body's outline one cell right and down; clearing the body over it
  // leaves exactly the right column and bottom row black, the two other corners untouched.
  con::window(x + 1, y + 1, x + L, y + H);
  con::textattr(0x00);
  con::clrscr();
  con::textattr(C);
  con::window(x, y, x + L - 1, y + H - 1);
  con::clrscr();
  con::window(x, y, x + L, y + H);
  con::textattr(C);
  return W;
}

void WIN_BORDER(TWCB* P, int C1, int H1, int C2, int V2, int C3, int H2, int C4, int V1,
                int TATTR) {
  con::textattr(TATTR);
  if (P->L > 78 || P->H > 24 || P->X == 0) return;
  const int L = P->L, H = P->H;
  const auto put = [](int x, int y, int c) {
    con::gotoxy(x, y);
    con::putch(c);
  };
  // Clockwise from the top-left corner, each edge in the direction the frame runs.
  put(1, 1, C1);
  for (int i = 2; i <= L - 1; ++i) put(i, 1, H1);
  put(L, 1, C2);
  for (int i = 2; i <= H - 1; ++i) put(L, i, V2);
  put(L, H, C3);
  for (int i = L - 1; i >= 2; --i) put(i, H, H2);
  put(1, H, C4);
  for (int i = H - 1; i >= 2; --i) put(1, i, V1);
}

void single_line_frame(TWCB* P, int TATTR) {
  using namespace frame;
  WIN_BORDER(P, kTopLeft, kHorizontal, kTopRight, kVertical, kBottomRight, kHorizontal, kBottomLeft,
             kVertical, TATTR);
}

void WIN_TITUL(const char* T) {
  con::gotoxy(2, 1);
  con::cprintf("[%s]", T);
}

void WIN_DOFLY(TWCB* P) {
  if (!flying()) return;
  for (int i = 1; i <= P->X1; ++i) WIN_MOVE(P, i, 1);
  for (int i = 1; i <= P->Y1; ++i) WIN_MOVE(P, P->X, i);
}

void WIN_CLOSE(TWCB* P) {
  // A refused window owns nothing and shows nothing; a closed one no longer does.
  if (P->X == 0 || P->P == nullptr) return;
  if (flying()) {
    // Down until the shadow row is row 25, then right until the shadow column is column 80.
    for (int i = P->Y; i <= con::kRows - P->H; ++i) WIN_MOVE(P, P->X, i);
    for (int i = P->X; i <= con::kColumns - P->L; ++i) WIN_MOVE(P, i, P->Y);
  }
  con::puttext(P->X, P->Y, P->R, P->B, P->P);
  std::free(P->P);
  P->P = nullptr;
}
