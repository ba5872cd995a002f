// Moving, activating and hiding a window: the window carries its cells along, and the cells it
// saved are exchanged with the cells it shows.
#include <cstring>

#include "con/console.h"
#include "win/WIN.h"
#include "win/win_module.h"

namespace win_module {
char A[kWorkBufferSize];
char B[kWorkBufferSize];
}  // namespace win_module

using win_module::A;
using win_module::B;

namespace {

void whole_screen() { con::window(1, 1, con::kColumns, con::kRows); }

// The screen shows the save area and the save area takes what the screen showed.
void exchange(TWCB* P) {
  if (P->P == nullptr) return;  // a closed window shows nothing and saved nothing
  whole_screen();
  con::gettext(P->X, P->Y, P->R, P->B, A);
  std::memcpy(B, P->P, static_cast<std::size_t>(P->SIZE));
  con::puttext(P->X, P->Y, P->R, P->B, B);
  std::memcpy(P->P, A, static_cast<std::size_t>(P->SIZE));
}

}  // namespace

void WIN_MOVE(TWCB* P, int NX, int NY) {
  if (NX < 1 || NY < 1 || P->L + NX > con::kColumns || P->H + NY > con::kRows || P->X == 0 ||
      P->P == nullptr)
    return;
  whole_screen();
  const std::size_t size = static_cast<std::size_t>(P->SIZE);
  std::memcpy(A, P->P, size);
  con::gettext(P->X, P->Y, P->R, P->B, B);
  // The old background goes back before anything is read at the new place, so old and new
  // places may overlap.
  con::puttext(P->X, P->Y, P->R, P->B, A);
  P->X = static_cast<std::int16_t>(NX);
  P->Y = static_cast<std::int16_t>(NY);
  P->R = static_cast<std::int16_t>(P->L + NX);
  P->B = static_cast<std::int16_t>(P->H + NY);
  // The corners (X, B) and (R, Y) belong to neither body nor shadow: they must keep what lies
  // at the new place, not what the image brought from beside the old one.
  std::uint8_t* bottom_left = con::cell_at(P->X, P->B);
  std::uint8_t* top_right = con::cell_at(P->R, P->Y);
  const std::uint8_t C1 = bottom_left[0], A1 = bottom_left[1];
  const std::uint8_t C2 = top_right[0], A2 = top_right[1];
  con::gettext(P->X, P->Y, P->R, P->B, A);
  std::memcpy(P->P, A, size);
  con::puttext(P->X, P->Y, P->R, P->B, B);
  bottom_left[0] = C1;
  bottom_left[1] = A1;
  top_right[0] = C2;
  top_right[1] = A2;
  con::window(P->X, P->Y, P->R, P->B);
}

void WIN_ACT(TWCB* P) {
  if (P->HD != 0) exchange(P);
  con::window(P->X, P->Y, P->R, P->B);
}

void WIN_HIDE(TWCB* P) { exchange(P); }
