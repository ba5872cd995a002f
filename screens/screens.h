// The dialog screens: the medium menu, the parameter form and the error box.
#pragma once

// The medium menu; POS is the row the bar starts on (twice a medium index). Returns 0 gas,
// 1 steam, 2 liquid, 3 the exit entry, -1 for Esc.
short GLAVK(short POS);

// The parameter form of medium VER. Returns 0 after a successful calculation, -1 after Esc.
short DIAFR(short VER);

// A red box at screen column X, row Y with the message INIT; waits for one key.
void ERROR(short X, short Y, const char* INIT);

// Messages of the calculation's failure codes: entry -code - 1, with the field to go to.
struct ERR_ENTRY {
  const char* MSG;
  short POS;
};
inline constexpr int kErrEntries = 8;  // codes -1 .. -8
extern const ERR_ENTRY ERR[kErrEntries];
