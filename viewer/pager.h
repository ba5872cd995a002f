// The viewer's screen: the file's lines in rows 1-24, a status line in row 25, and the keys
// that move through them. It draws into the console's cell model and reads keys with
// con::getch(), so the same code runs in a terminal and on the memory backend of the tests.
#pragma once

#include <string>

#include "viewer/document.h"
#include "con/console.h"

namespace viewer {

inline constexpr int kTextRows = con::kRows - 1;
inline constexpr int kTextAttr = 0x07;      // light grey on black, as the report would print
inline constexpr int kStatusAttr = 0x30;    // black on cyan: the status line stands apart
inline constexpr int kSideStep = kTabStop;  // columns per Left / Right

// Shows the file at `path` until the user leaves and returns the exit status.
// Up, Down, PgUp, PgDn, Home and End move through the lines; Left and Right move sideways
// through lines wider than the screen; Esc, q or F10 leave (status 0). A file that cannot be
// read leaves its name and the reason on the screen until any key (status 1).
int run(const std::string& path);

}  // namespace viewer
