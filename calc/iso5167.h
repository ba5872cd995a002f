// The orifice plate by the current international method (Reader-Harris/Gallagher discharge
// coefficient, 2003 expansibility), beside the program's own older method: sizing the bore for a
// flow and a drop, and the reverse problems of the flow through a given bore and the drop it
// takes. Double precision throughout; depends on the standard library alone, so the record is
// passed in as a plain array of its 66 slots.
#pragma once

#include <string>

namespace iso5167 {

// Where the pressure is taken on either side of the plate.
enum class Tapping { corner, flange, d_and_d2 };

// The unit the record's viscosity slot is given in.
enum class ViscosityUnit {
  kgf_s_per_m2,  // the program's forms: kgf·s/m², 9.80665 Pa·s each
  pascal_second,
};

// One point to size or to solve, in SI units at working conditions.
struct Inputs {
  double D = 0;          // pipe internal diameter, m
  double qm = 0;         // mass flow, kg/s
  double dp = 0;         // differential pressure, Pa
  double p1 = 0;         // absolute pressure at the upstream tapping, Pa
  double kappa = 0;      // isentropic exponent (unused for a liquid)
  bool liquid = false;   // incompressible: expansibility 1, no pressure-ratio limit
  double mu = 0;         // dynamic viscosity, Pa·s
  double rho = 0;        // density at the upstream tapping, kg/m³
  double roughness = 0;  // pipe absolute roughness Ra, m
  Tapping tapping = Tapping::corner;
  double plate_expansion = 1;  // working bore over the bore at 20 °C
};

// The limits of use of the method, as bits of a mask.
enum Limit : unsigned {
  kBoreBelow12_5mm = 1u << 0,
  kPipeBelow50mm = 1u << 1,
  kPipeAbove1000mm = 1u << 2,
  kBetaBelow0_1 = 1u << 3,
  kBetaAbove0_75 = 1u << 4,
  kReynoldsTooLow = 1u << 5,
  kPressureRatioBelow0_75 = 1u << 6,
  kRoughnessTooHigh = 1u << 7,
};
inline constexpr unsigned kAllLimits = (1u << 8) - 1;

enum class Status {
  ok,              // computed, and every limit of use holds
  outside_limits,  // computed, but `limits` names what the point breaks
  failed,          // no answer; `reason` says why
};

struct Result {
  Status status = Status::failed;
  const char* reason = "";   // for a failure, in words; empty otherwise
  double beta = 0;           // d / D
  double d = 0;              // bore at working conditions, m
  double d20 = 0;            // bore at 20 °C, m: d / plate_expansion
  double C = 0;              // discharge coefficient
  double epsilon = 0;        // expansibility factor
  double Re_D = 0;           // pipe Reynolds number
  double qm = 0;             // mass flow, kg/s: given, or solved by `solve_flow`
  double dp = 0;             // differential pressure, Pa: given, or solved by `solve_dp`
  double pressure_loss = 0;  // permanent pressure loss, Pa
  double u_C = 0;            // relative uncertainty of C, per cent
  double u_epsilon = 0;      // relative uncertainty of epsilon, per cent
  unsigned limits = 0;       // Limit bits that the point breaks
  int passes = 0;            // steps of the iteration; 1 where the answer is direct
};

// ---- The equations -------------------------------------------------------------------------

// Reynolds number of the pipe, 4 qm / (pi mu D).
double reynolds_number(double qm, double D, double mu);

// Reader-Harris/Gallagher with its tapping terms and the small-pipe term below 71.12 mm.
double discharge_coefficient(double D, double beta, double Re_D, Tapping tapping);

// 1 - (0.351 + 0.256 beta^4 + 0.93 beta^8) [1 - (p2/p1)^(1/kappa)], p2 = p1 - dp.
double expansibility(double beta, double dp, double p1, double kappa);

// The drop not recovered downstream of the plate, Pa.
double pressure_loss(double beta, double C, double dp);

// Relative uncertainty of C in per cent, by beta, with the additions for a pipe below 71.12 mm
// and for beta above 0.5 at a Reynolds number below 10000.
double uncertainty_C(double beta, double D, double Re_D);

// Relative uncertainty of epsilon in per cent: 3.5 dp / (kappa p1); 0 for a liquid.
double uncertainty_epsilon(double dp, double p1, double kappa, bool liquid);

// The largest 10^4 Ra / D the method admits upstream of a plate of this beta.
double roughness_limit(double beta);

// The limits a point breaks. pressure_ratio is p2/p1; pass 1 for a liquid.
unsigned check_limits(Tapping tapping, double D, double d, double Re_D, double pressure_ratio,
                      double roughness);

// The words for one limit bit ("beta above 0.75"); "" for anything else.
const char* limit_name(unsigned bit);

// Every limit of the mask in words, in bit order, joined by "; ".
std::string describe_limits(unsigned mask);

// ---- The problems --------------------------------------------------------------------------

// The bore that passes in.qm at in.dp.
Result size(const Inputs& in);

// The mass flow through the working bore d at in.dp; in.qm is not read.
Result solve_flow(const Inputs& in, double d);

// The differential pressure of in.qm through the working bore d; in.dp is not read.
Result solve_dp(const Inputs& in, double d);

// ---- The program's record ------------------------------------------------------------------

// The standard's inputs from the record's 66 slots for medium 0 (gas), 1 (steam) or 2
// (liquid). The flow is the gauge's upper limit (slot 3, m³/h at working conditions).
Inputs from_record(const float* slots, int medium, ViscosityUnit viscosity,
                   Tapping tapping = Tapping::corner);

}  // namespace iso5167
