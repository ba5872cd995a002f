// Text placement in fixed-width fields, and the pick list.
#include <cstdarg>
#include <cstring>

#include "con/console.h"
#include "win/WIN.h"
#include "win/win_module.h"

using win_module::A;

void WIN_PUT(int X, int Y, int L, int ATTR, const char* S) {
  const int MX = static_cast<int>(std::strlen(S));
  if (MX > 78) {
    con::stdout_write("\nWIN: put:Domain error");
    return;
  }
  con::gotoxy(X, Y);
  con::textattr(ATTR);
  int w = L > 78 ? 78 : L;
  if (w < 0) w = 0;  // no field at all: keeps A's terminator inside the buffer
  for (int I = 0; I < w; ++I) A[I] = I < MX ? S[I] : ' ';
  A[w] = '\0';
  con::cputs(A);
}

namespace {

// Item n (from 0) of the list that `items` walks.
const char* item(va_list items, int n) {
  const char* Q = va_arg(items, const char*);
  for (int i = 0; i < n; ++i) Q = va_arg(items, const char*);
  return Q;
}

}  // namespace

int WIN_YESNO(int* PF, int X, int Y, const char* TIT, ...) {
  int MAXL = static_cast<int>(std::strlen(TIT)) + 2;
  int MAXH = 0;
  va_list Q;
  va_start(Q, TIT);
  for (const char* s = va_arg(Q, const char*); s != nullptr; s = va_arg(Q, const char*)) {
    const int len = static_cast<int>(std::strlen(s));
    if (len > MAXL) MAXL = len;
    ++MAXH;
  }
  va_end(Q);
  if (MAXL + X > 78 || MAXH + Y > 22) {
    con::stdout_write("WIN: yesno:Domain error");
    return -1;
  }
  TWCB W = WIN_INIT(X, Y, MAXL + 2, MAXH + 2, 0x1B);
  if (W.X == 0) return -1;
  single_line_frame(&W, 0x1F);
  WIN_TITUL(TIT);
  for (int I = 0; I < MAXH; ++I) {
    va_start(Q, TIT);
    WIN_PUT(2, I + 2, MAXL, 0x1B, item(Q, I));
    va_end(Q);
  }
  int POS = 0;
  for (;;) {
    va_start(Q, TIT);
    const char* current = item(Q, POS);
    va_end(Q);
    WIN_PUT(2, POS + 2, MAXL, 0x30, current);
    con::gotoxy(2, POS + 2);
    *PF = read_whole_key().code;
    WIN_PUT(2, POS + 2, MAXL, 0x1B, current);
    // The codes are compared whether they came plain or after a 0: 'H' and 'P' move the bar.
    switch (*PF) {
      case con::kEnter:
      case con::kEsc:
        WIN_CLOSE(&W);
        return POS;
      case con::kUp:
        if (POS > 0) --POS;
        break;
      case con::kDown:
        if (POS < MAXH - 1) ++POS;
        break;
      default:
        break;
    }
  }
}
