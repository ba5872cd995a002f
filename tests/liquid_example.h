// The worked example of the method: water in a 100 mm pipe. The calculation sizes it in four
// passes to a bore of about 67.81 mm.
#pragma once

#include <cstring>

#include "record/record.h"

inline void load_liquid_example() {
  std::memcpy(ISX, ISX_INITIAL, sizeof ISX);
  ISX[2] = 10;     // smallest flow, m3/h
  ISX[3] = 63;     // upper limit of the gauge, m3/h
  ISX[4] = 25000;  // pressure drop, N/m2
  ISX[6] = 5;      // excess pressure, kgf/cm2
  ISX[7] = 1;      // barometric pressure, kgf/cm2
  ISX[9] = 100;    // pipe, mm
  ISX[10] = 0.1f;  // roughness, mm
  ISX[11] = 0.0001015f;
  ISX[12] = 998.9f;
}
