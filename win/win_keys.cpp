// The key reader with its push-back store, and the one-line field editor built on it.
#include <cstdarg>

#include "win/WIN.h"
#include "con/console.h"
#include "win/win_module.h"

namespace {

// Codes pushed back and not yet read, in the order of pushing; read last in, first out.
int SAVE[40];
int POS = 0;

}  // namespace

void win_module::discard_pushed_keys() { POS = 0; }

int GETCHH(int I) {
  if (I == -1) {
    if (POS == 0) return con::getch();
    return SAVE[--POS];
  }
  if (POS >= 40) return -1;
  SAVE[POS++] = I;
  return I;
}

void WIN_GET(int* PF, int X, int Y, int L, int CC, char* STR, ...) {
  int POS = 0;  // cursor index in the field
  int INS = 1;  // 1 overwrite, -1 insert
  int C;
  bool FLAG;
  bool K = false;

  con::gotoxy(X, Y);
  con::textattr(CC);
  STR[L] = '\0';
  con::cputs(STR);
  con::gotoxy(X, Y);
  // Everything after the end of the text is NUL, so the text is the part before the first one.
  for (int i = 0; i < L; ++i) {
    if (STR[i] == '\0') K = true;
    if (K) STR[i] = '\0';
  }
  const int last = L - 1;

  const auto show = [&] {
    con::gotoxy(X, Y);
    con::cputs(STR);
  };

  for (;;) {
    con::gotoxy(X + POS, Y);
    C = GETCHH(-1);
    FLAG = C == 27 || C == 9 || C == 13 || C == 8;
    if (C != 0 && !FLAG) {
      // A character to enter, even when its code equals a listed scan code (';' is F1's 0x3B).
      if (INS == -1)
        for (int i = last; i > POS; --i) STR[i] = STR[i - 1];
      if (STR[POS] == '\0') STR[POS + 1] = '\0';
      STR[POS] = static_cast<char>(C);
      if (POS < last) ++POS;
      show();
      continue;
    }
    if (C == 0) C = GETCHH(-1);
    if (C == 27) break;
    bool listed = false;
    va_list P;
    va_start(P, STR);
    for (int code = va_arg(P, int); code != 0; code = va_arg(P, int))
      if (code == C) {
        listed = true;
        break;
      }
    va_end(P);
    if (listed) break;
    switch (C) {
      case 8:  // Backspace: Left, then Delete
        GETCHH(0x53);
        GETCHH(0);
        GETCHH(0x4B);
        GETCHH(0);
        break;
      case 0x4B:
        if (POS > 0) --POS;
        break;
      case 0x4D:
        if (POS < last) ++POS;
        break;
      case 0x52:
        INS = -INS;
        break;
      case 0x53:
        // The NULs after the text turn into blanks, so the field stays its full width.
        for (int i = POS; i < last; ++i) STR[i] = STR[i + 1] == '\0' ? ' ' : STR[i + 1];
        STR[last] = ' ';
        STR[L] = '\0';
        show();
        break;
      default:
        break;
    }
  }
  STR[L] = '\0';
  *PF = C;
}
