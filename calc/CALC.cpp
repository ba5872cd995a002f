// CALC: the sizing iteration on the relative area M of the orifice, then the bore, the check
// flow and the error estimates, all stored in ISX; the report is written last.
//
// Every slot and local is single precision. Each step is evaluated in double from the stored
// values and rounded once when it is stored, squares and powers go through pow, and the tests
// compare the stored single value with the double constant: the record that reaches the medium
// file must be the same bits wherever it is computed.
#include "calc/CALC.h"

#include <cfloat>
#include <cmath>

#include "record/record.h"

namespace {

// Rounds the value of one step into its single-precision slot. A value that is not a number,
// is infinite or lies beyond the single range is the floating-point fault of that step; the
// slot keeps what it held and the calculation returns kCalcArithmetic, so no later step ever
// sees such a value and no math function receives a bad argument.
[[nodiscard]] inline bool put(float& slot, double value) {
  if (!(std::fabs(value) <= FLT_MAX)) return false;  // false for NaN as well
  slot = static_cast<float>(value);
  return true;
}

inline double sq(float x) { return std::pow(double{x}, 2.0); }

}  // namespace

short compute_sizing(Record& R, short VER, PassObserver observer, void* context) {
  float A = 0, B = 0, C = 0, B1 = 0, B2 = 0, ALF1 = 0, ALF2 = 0, ALF3 = 0, D = 0;
  const float& M = R[28];
  const float& DM = R[41];  // the working pipe diameter in metres

  // The thermal-expansion multipliers come from the medium file alone, never from the form's
  // value tests: one that is not a finite number above zero would size a plate of negative or
  // infinite bore.
  for (int multiplier : {slot::kPipeExpansion, slot::kPlateExpansion})
    if (!(R[multiplier] > 0 && R[multiplier] <= FLT_MAX)) return kCalcArithmetic;

  // --- Preparation ---
  if (!put(R[24], double{R[6]} + R[7])) return kCalcArithmetic;
  if (!put(R[25], double{R[9]} * R[13])) return kCalcArithmetic;
  // The standard method starts at 50 mm; below it the inlet-edge terms would raise a negative
  // number to a fractional power.
  if (R[25] < 50) return kCalcPipeTooSmall;
  if (!put(R[27], (std::sqrt(double{R[12]}) * R[3]) / (sq(R[25]) * 0.0040076)))
    return kCalcArithmetic;
  R[28] = 0.2f;
  if (!put(R[29], double{R[3]} * 0.361 * R[12] / (double{R[25]} * R[11]))) return kCalcArithmetic;
  if (!put(R[30], double{R[2]} * 0.361 * R[12] / (double{R[25]} * R[11]))) return kCalcArithmetic;

  // --- The passes ---
  for (int pass = 1;; ++pass) {
    // 1. Admissible minimum Reynolds number. The stored 0.2 lies above the constant 0.2, so the
    // first pass takes 10000; above 0.64 the value of the previous pass stays.
    if (M <= 0.64) R[31] = 20000;
    if (M <= 0.59) R[31] = 10000;
    if (M <= 0.2) R[31] = 5000;
    // 2.
    if (!(R[30] > R[31])) return kCalcReynoldsTooLow;
    // 3. Pressure drop.
    if (!put(R[35], R[4])) return kCalcArithmetic;
    // 4. Relative roughness.
    if (!put(R[37], double{R[10]} * 10000 / R[25])) return kCalcArithmetic;
    // 5. Its upper boundary; the stored 0.09 and 0.13 lie on the middle piece.
    if (M <= 0.09) {
      R[38] = 25;
    } else if (M <= 0.13) {
      if (!put(R[38], 2375 * double{M} - 1817.5 * std::sqrt(double{M}) + 356.5))
        return kCalcArithmetic;
    } else {
      if (!put(D, std::sqrt(double{M}) * -14.2)) return kCalcArithmetic;
      if (!put(R[38], std::exp(double{D}) * 1000 + 3.9)) return kCalcArithmetic;
    }
    // 6.
    if (!put(R[41], double{R[25]} / 1000)) return kCalcArithmetic;
    // 7. Roughness coefficients; 300 mm stores 0.300000012, which is not below 0.3.
    if (!(DM < 0.3)) {
      R[42] = 0;
      R[43] = 1;
    } else {
      if (!put(R[42], (sq(DM) * -1.066 + DM * 0.36 - 0.13) * (DM - 0.3))) return kCalcArithmetic;
      if (!put(R[43], (sq(DM) * -0.08 + DM * 0.024 - 0.0046) * (DM - 0.3) + 1))
        return kCalcArithmetic;
    }
    // 8. Roughness correction K(Sh).
    if (!put(R[39], double{R[42]} * M + R[43])) return kCalcArithmetic;
    // 9. Coefficients of the inlet-edge correction. They and the Reynolds term of step 11
    // depend on the pipe and the flow alone, so the first pass's values, kept in the locals,
    // serve every later pass: the same bits, without four exp and pow calls a pass.
    if (pass == 1) {
      if (!put(A, std::exp(std::pow(DM - 0.05, 1.3) * -55.2) * 0.011 + 1)) return kCalcArithmetic;
      if (!put(B, DM * 0.2558 + 0.002)) return kCalcArithmetic;
      if (!put(B1, DM * 1.68 * DM)) return kCalcArithmetic;
      if (!put(B2, DM * 2.867 * DM * DM)) return kCalcArithmetic;
      if (!put(B, double{B} - B1 + B2)) return kCalcArithmetic;
      if (!put(C, DM - 0.05)) return kCalcArithmetic;
      if (!put(C, std::pow(double{C}, 1.92) * 142.94 + 4.25)) return kCalcArithmetic;
    }
    // 10. Inlet-edge correction.
    if (!put(R[44], std::exp(-double{C} * (M - 0.05)) * B + A)) return kCalcArithmetic;
    // 11. Reynolds term.
    if (pass == 1 && !put(ALF1, std::pow(1e6 / R[29], 0.75))) return kCalcArithmetic;
    // 12. Discharge coefficient, added and subtracted left to right.
    if (!put(ALF2, std::pow(double{M}, 1.05) * 0.0312 + 0.5959 - std::pow(double{M}, 4.0) * 0.184 +
                       std::pow(double{M}, 1.25) * 0.0029 * ALF1))
      return kCalcArithmetic;
    // 13. With both corrections.
    if (!put(ALF3, double{R[39]} * R[44] * ALF2)) return kCalcArithmetic;
    // 14. Expansion factor: 1 for a liquid; for gas and steam the absolute pressure is taken
    // from kgf/cm2 to N/m2 (1 kgf/cm2 = 98066.5 N/m2) to meet the pressure drop.
    if (VER == 2) {
      R[32] = 1;
    } else if (!put(R[32], 1 - (0.41 + 0.35 * sq(M)) * R[35] / (double{R[15]} * R[24] * 98066.5))) {
      return kCalcArithmetic;
    }
    // 15.
    if (!put(D, 1 - sq(M))) return kCalcArithmetic;
    if (!(D > 0)) return kCalcAreaRootNegative;
    // 16. Flow coefficient alpha.
    if (!put(R[45], ALF3 / std::sqrt(double{D}))) return kCalcArithmetic;
    // 17.
    if (!put(R[46], double{M} * R[45])) return kCalcArithmetic;
    // 18. Demanded product m*alpha.
    if (!put(R[36], R[27] / std::sqrt(double{R[35]}))) return kCalcArithmetic;
    // 19.
    if (R[36] == 0) return kCalcDemandZero;
    // 20. Deviation, per cent.
    if (!put(R[47], (double{R[46]} / R[36] - 1) * 100)) return kCalcArithmetic;
    // 21.
    if (!put(R[49], R[45])) return kCalcArithmetic;
    if (observer) observer(pass, context);
    // 22. Converged: the values after the loop use this pass's M and alpha.
    if (std::fabs(R[47]) < 1.2) {
      if (M < 0.05) return kCalcAreaTooSmall;
      break;
    }
    // 23. Next approximation.
    if (!put(R[28], double{R[36]} / R[49])) return kCalcArithmetic;
    if (M >= 1) return kCalcAreaTooLarge;
    if (M < 0.05) return kCalcAreaTooSmall;
    if (pass == kCalcMaxPasses) return kCalcNotSettled;
  }

  // --- Bore, check flow and error estimates ---
  if (!put(R[48], M)) return kCalcArithmetic;
  if (!put(R[50], std::sqrt(double{M}) * R[25] / R[14])) return kCalcArithmetic;
  if (!put(R[51], double{R[50]} * 0.06 / 100)) return kCalcArithmetic;
  // Check flow QM in m3/h: bore in mm brought back to working size, pressure drop in kgf/m2.
  if (!put(R[53], 0.01252 * R[49] * sq(R[14]) * sq(R[50]) * std::sqrt(R[35] / (9.80665 * R[12]))))
    return kCalcArithmetic;
  if (!put(R[54], double{R[53]} / R[3] - 1)) return kCalcArithmetic;
  A = 0.015f;
  B = 0.15f;
  C = 0.3f;
  if (!put(R[57], (sq(M) / R[49] + 1) * (double{A} * 2))) return kCalcArithmetic;
  if (!put(R[58], sq(M) * (double{B} * 2) / R[49])) return kCalcArithmetic;
  if (!put(R[59], std::sqrt(sq(R[57]) + double{C} * C + sq(R[58])))) return kCalcArithmetic;
  // K(Re) and its coefficients; numerator and 1 - M^2 are not rounded before the division.
  if (!put(R[61], (std::pow(double{M}, 1.05) * 0.0312 + 0.5959 - std::pow(double{M}, 4.0) * 0.184) /
                      std::sqrt(1 - sq(M))))
    return kCalcArithmetic;
  if (!put(R[62], std::pow(double{M}, 1.25) * 0.70029 / std::sqrt(1 - sq(M))))
    return kCalcArithmetic;
  if (!put(R[63], (double{R[62]} * ALF1 + R[61]) / (double{R[61]} + R[62]))) return kCalcArithmetic;
  R[65] = R[50];
  return VER;
}

short compute_sizing(short VER, PassObserver observer, void* context) {
  return compute_sizing(ISX, VER, observer, context);
}

Sizing size_record(Record& R, short VER) {
  int passes = 0;
  const short code = compute_sizing(
      R, VER, [](int pass, void* counter) { *static_cast<int*>(counter) = pass; }, &passes);
  return {code, passes};
}

short CALC(short VER) {
  const short result = compute_sizing(ISX, VER);
  if (result != VER) return result;
  return write_report(ISX) ? VER : kCalcReportFailed;
}
