// The worked liquid example loaded into the program's record ISX, for the screen and report tests.
#pragma once

#include "calc/worked_examples.h"
#include "record/record.h"

inline void load_liquid_example() { load_liquid_example(ISX); }
