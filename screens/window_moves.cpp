// Ctrl+arrow keys shift a screen's window one cell.
#include "screens/screens.h"
#include "win/WIN.h"

bool move_window_by_key(TWCB* W, int code) {
  switch (code) {
    case 0x73:  // Ctrl+Left
      WIN_MOVE(W, W->X - 1, W->Y);
      return true;
    case 0x74:  // Ctrl+Right
      WIN_MOVE(W, W->X + 1, W->Y);
      return true;
    case 0x8D:  // Ctrl+Up
      WIN_MOVE(W, W->X, W->Y - 1);
      return true;
    case 0x91:  // Ctrl+Down
      WIN_MOVE(W, W->X, W->Y + 1);
      return true;
    default:
      return false;
  }
}
