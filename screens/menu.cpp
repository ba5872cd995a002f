// The medium menu: gas, steam, liquid or the exit, with four lines of help on the entry under
// the bar; Ctrl+arrows shift the whole window.
#include <cstring>

#include "con/console.h"
#include "record/cp866.h"
#include "screens/screens.h"
#include "win/WIN.h"

namespace {

// Even rows are the four entries, odd rows the help lines beside them. Left acts as Up and
// Right as Down; the help lines are never current.
constexpr PCB kMenuPlaces[8] = {
    {4, 2, 20, 0, 2, 0, 2, 2}, {31, 2, 28, 1, 1, 1, 1, 3},  //
    {4, 3, 20, 0, 4, 0, 4, 2}, {31, 3, 28, 3, 3, 3, 3, 3},  //
    {4, 4, 20, 2, 6, 2, 6, 2}, {31, 4, 28, 5, 5, 5, 5, 3},  //
    {4, 5, 20, 4, 6, 4, 6, 2}, {31, 5, 28, 7, 7, 7, 7, 3},
};

// The entries are 18 characters each; the help rows start empty.
const char* const kMenuTexts[8] = {
    u8"Газ               "_866, "", u8"Пар               "_866, "",
    u8"Жидкость          "_866, "", u8"Выход из программы"_866, "",
};

// The four help lines of each entry; every line is rewritten padded to 28 columns.
const char* const kMenuHelp[4][4] = {
    {u8"Расчет "_866, u8"сужающего устройства."_866, u8"Рабочая среда - газ."_866, " "},
    {u8"Расчет "_866, u8"сужающего устройства."_866, u8"Рабочая среда - пар."_866, " "},
    {u8"Расчет "_866, u8"сужающего устройства."_866, u8"Рабочая среда - жидкость."_866, " "},
    {u8"Выход  "_866, u8"из программы."_866, " ", " "},
};

}  // namespace

short GLAVK(short POS) {
  // Every call starts from the constant tables and the home place, whatever an earlier call
  // moved or changed.
  PCB GLAVKP[8];
  char INIT[8][29];
  const char* HELP[4][4];
  std::memcpy(GLAVKP, kMenuPlaces, sizeof GLAVKP);
  for (int row = 0; row < 8; ++row) std::strcpy(INIT[row], kMenuTexts[row]);
  std::memcpy(HELP, kMenuHelp, sizeof HELP);
  const short X = 3, Y = 9;
  // Callers pass twice a medium index; anything else starts on the first entry.
  if (POS < 0 || POS > 6 || POS % 2 != 0) POS = 0;

  TWCB W = WIN_INIT(X, Y, 59, 6, 0x1B);
  single_line_frame(&W, 0x1A);
  WIN_TITUL(u8" Выберите измеряемую среду "_866);
  for (int row = 0; row < 8; ++row)
    WIN_PUT(GLAVKP[row].X, GLAVKP[row].Y, GLAVKP[row].L, 0x1B, INIT[row]);
  WIN_DOFLY(&W);

  short I = -1;
  for (bool done = false; !done;) {
    for (int i = 0; i < 4; ++i) {
      const PCB& line = GLAVKP[2 * i + 1];
      WIN_PUT(line.X, line.Y, line.L, 0x1B, HELP[POS / 2][i]);
    }
    const PCB& here = GLAVKP[POS];
    if (here.CTR == 2) WIN_PUT(here.X, here.Y, here.L, 0x30, INIT[POS]);

    // Plain and extended codes go through the same list untold apart, so 'P' moves the bar
    // down like the Down arrow, 's' and 't' shift the window like Ctrl+Left and Ctrl+Right.
    const int PF = read_whole_key().code;

    WIN_PUT(here.X, here.Y, here.L, 0x1B, INIT[POS]);

    switch (PF) {
      case con::kEnter:
        I = static_cast<short>(POS / 2);
        done = true;
        break;
      case con::kEsc:
        I = -1;
        done = true;
        break;
      case con::kUp:
        POS = GLAVKP[POS].UP;
        break;
      case con::kDown:
        POS = GLAVKP[POS].DOWN;
        break;
      case con::kLeft:
        POS = GLAVKP[POS].LEFT;
        break;
      case con::kRight:
        POS = GLAVKP[POS].RIGHT;
        break;
      default:  // Ctrl+arrows shift the window; other keys mean nothing here
        move_window_by_key(&W, PF);
        break;
    }
  }

  WIN_CLOSE(&W);
  return I;
}
