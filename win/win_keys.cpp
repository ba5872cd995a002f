// The key reader with its push-back store, and the one-line field editor built on it.
#include <cstdarg>

#include "con/console.h"
#include "win/WIN.h"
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

WholeKey read_whole_key() {
  const int C = GETCHH(-1);
  if (C != 0) return {C, false};
  return {GETCHH(-1), true};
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
    const WholeKey key = read_whole_key();
    C = key.code;
    FLAG = !key.extended &&
           (C == con::kEsc || C == con::kTab || C == con::kEnter || C == con::kBackspace);
    if (!key.extended && !FLAG) {
      // A character to enter, even when its code equals a listed scan code (';' is F1's 0x3B).
      if (INS == -1)
        for (int i = last; i > POS; --i) STR[i] = STR[i - 1];
      if (STR[POS] == '\0') STR[POS + 1] = '\0';
      STR[POS] = static_cast<char>(C);
      if (POS < last) ++POS;
      show();
      continue;
    }
    if (C == con::kEsc) break;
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
      case con::kBackspace:  // Left, then Delete
        GETCHH(con::kDel);
        GETCHH(0);
        GETCHH(con::kLeft);
        GETCHH(0);
        break;
      case con::kLeft:
        if (POS > 0) --POS;
        break;
      case con::kRight:
        if (POS < last) ++POS;
        break;
      case con::kIns:
        INS = -INS;
        break;
      case con::kDel:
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
