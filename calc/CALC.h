// The sizing calculation of the orifice plate and its report.
#pragma once

// Result codes besides success (which returns VER itself).
inline constexpr short kCalcReynoldsTooLow = -2;   // minimum Reynolds number not above the admissible one
inline constexpr short kCalcAreaRootNegative = -3; // 1 - M^2 not above zero
inline constexpr short kCalcDemandZero = -4;       // demanded product m*alpha is zero
inline constexpr short kCalcAreaTooLarge = -5;     // next approximation M is 1 or more
inline constexpr short kCalcPipeTooSmall = -6;     // working pipe diameter below 50 mm
inline constexpr short kCalcArithmetic = -7;       // a floating-point fault at some step
inline constexpr short kCalcReportFailed = -8;     // vema.dat could not be written completely

// Sizes the device for medium VER (0 gas, 1 steam, 2 liquid) from the inputs in ISX, stores
// every derived value and result in ISX and writes the report "vema.dat". Returns VER on
// success, a negative code above on failure.
short CALC(short VER);
