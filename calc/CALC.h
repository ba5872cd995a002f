// The sizing calculation of the orifice plate and its report.
#pragma once

// Result codes besides success (which returns VER itself).
inline constexpr short kCalcReynoldsTooLow = -2;    // Reynolds minimum not above the admissible one
inline constexpr short kCalcAreaRootNegative = -3;  // 1 - M^2 not above zero
inline constexpr short kCalcDemandZero = -4;        // demanded product m*alpha is zero
inline constexpr short kCalcAreaTooLarge = -5;      // next approximation M is 1 or more
inline constexpr short kCalcPipeTooSmall = -6;      // working pipe diameter below 50 mm
inline constexpr short kCalcArithmetic = -7;        // a floating-point fault at some step
inline constexpr short kCalcReportFailed = -8;      // vema.dat could not be written completely

// Sizes the device for medium VER (0 gas, 1 steam, 2 liquid) from the inputs in ISX, stores
// every derived value and result in ISX and writes the report "vema.dat". Returns VER on
// success, a negative code above on failure.
short CALC(short VER);

// Called at the end of every pass of the iteration, after alpha has been copied into ISX[49]
// and before the deviation ISX[47] is tested, with the pass's number counted from 1. The
// record holds what the pass stored (its M in ISX[28]); whatever the observer changes there,
// the rest of the calculation goes on with, except that the inlet-edge coefficients and the
// Reynolds term, fixed by the pipe and the flow, stay those of the first pass.
using PassObserver = void (*)(int pass, void* context);

// CALC without the report: the preparation, the iteration and the values after it, stored in
// ISX. Returns VER on success or one of the codes -2 ... -7.
short compute_sizing(short VER, PassObserver observer = nullptr, void* context = nullptr);

// Writes ISX under its labels as "vema.dat" in the current folder, replacing any file of that
// name. Returns false when the file could not be created, written whole or closed.
bool write_report();
