/*
 * Reduces each switched-on polarization component of the beam to one phase-spread number and
 * passes the three results to the user and the SIGNAL array. WavefrontError does the sums and
 * touches no shared state. MeasureWavefrontErrors feeds it AX, AY and AZ, shows and logs the
 * results, then asks for three signal IDs and stores under them.
 */
#include "engine/analysis/wavefront_errors.h"

#include <cmath>
#include <vector>

#include "common/numbers.h"
#include "engine/analysis/signal_ids.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"

namespace lumavert {

float WavefrontError(const ComplexArray& a, const MESH& mesh) {
  double sr = 0, si = 0, sa = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const Complex v = a(j, k);
      sr += v.real();
      si += v.imag();
      sa += std::abs(v);
    }
  }
  // Spread phases cancel in the sums: samples 1 and i give sr = si = 1, sa = 2, w = 0.5 and about
  // 0.1125 waves. An all-zero mesh skips the division.
  const double w = sa > 0 ? 1.0 - ((sr / sa) * (sr / sa) + (si / sa) * (si / sa)) : 0.0;
  // Rounding can push w slightly below zero for a plane wavefront, and sqrt would then return NaN.
  return w > 0 ? static_cast<float>(std::sqrt(w) / kTwoPiFDecimal) : 0.0f;
}

int MeasureWavefrontErrors(EngineContext& context) {
  ShowMessage(context, 990);
  if (context.modes.ATTENDED) ShowMessage(context, 992);
  if (context.beamst.CR != 0.0) ShowMessage(context, 994);
  ShowMessage(context, 40);
  const BEAMST& b = context.beamst;
  const EngineArrays& arrays = context.arrays;
  // A component that is off reports 0, the same as a plane one.
  const float wfex = b.AXON ? WavefrontError(arrays.AX, context.mesh) : 0.0f;
  const float wfey = b.AYON ? WavefrontError(arrays.AY, context.mesh) : 0.0f;
  const float wfez = b.AZON ? WavefrontError(arrays.AZ, context.mesh) : 0.0f;
  ShowAndLogValues(context,
                   "/, 5X, \"Effective Wavefront Errors for the X,Y,Z Components of "
                   "Polarization:\", /, 16X, \"(WFEX,WFEY,WFEZ)=(\", F8.6, \",\", F8.6, \",\", "
                   "F8.6, \")\", /",
                   {wfex, wfey, wfez});
  if (!b.AZON) ShowMessage(context, 996);
  const std::vector<int> ids = ReadSignalIdsAfter(
      context, "     Save X,Y,Z wavefront errors in SIGNAL array by entering their",
      "     respective ID numbers in the range [0-99] (ID1,ID2,ID3): ", 3, 3, "3I3");
  // If two IDs are equal, the later component's value stays.
  context.sigtab.SIGNAL[static_cast<std::size_t>(ids[0])] = wfex;
  context.sigtab.SIGNAL[static_cast<std::size_t>(ids[1])] = wfey;
  context.sigtab.SIGNAL[static_cast<std::size_t>(ids[2])] = wfez;
  LogValues(context,
            "5X, \"WFEX,WFEY,WFEZ saved in SIGNAL array as S(\", I2, \"), S(\", I2, \"), S(\", I2, "
            "\")\"",
            {ids[0], ids[1], ids[2]});
  WriteEchoLine(context, "SIGNAL ID for WFE X,Y,Z", "3I5", {ids[0], ids[1], ids[2]});
  if (context.modes.ATTENDED) ShowMessage(context, 100);
  return 1;
}

}  // namespace lumavert
