// Ctrl+arrow keys shift a screen's window one cell.
#include "con/console.h"
#include "screens/screens.h"
#include "win/WIN.h"

bool move_window_by_key(TWCB* W, int code) {
  switch (code) {
    case con::kCtrlLeft:
      WIN_MOVE(W, W->X - 1, W->Y);
      return true;
    case con::kCtrlRight:
      WIN_MOVE(W, W->X + 1, W->Y);
      return true;
    case con::kCtrlUp:
      WIN_MOVE(W, W->X, W->Y - 1);
      return true;
    case con::kCtrlDown:
      WIN_MOVE(W, W->X, W->Y + 1);
      return true;
    default:
      return false;
  }
}
