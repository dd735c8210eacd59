// The grating's computation on the plane-wave spectrum: every plane wave of the emergent beam
// gathers the diffraction orders that can send light into its direction, each fed by its own
// incident plane wave, carried through the entrance surface, the grating and the exit surface.
// The output is collected pixel by pixel on its own mesh, so no order is scattered onto it.
//
// Directions are direction cosines. (u, v, w) is an emergent direction in the emergent frame
// X''Y''Z''; (alpha, beta, gamma) are grating components (X' along the grooves, Y' across them,
// Z' the normal) in the medium named by the subscript: env (the environment NVIRON), inc (the
// medium of incidence Ninc) and d (the medium of the orders, Ninc for R, Nsub for T). Order (l, k)
// moves beta by -k/PERYD and alpha by -l/PERXD, periods in wavelengths of the medium of the
// orders.
#pragma once

#include <array>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/elements/grating_coefficient_file.h"
#include "engine/elements/groove_orders.h"
#include "engine/elements/interface_transmission.h"
#include "engine/elements/plane_wave_dialogue.h"

namespace lumavert {

// Everything the dialogue settles about the grating and the media around it.
struct GratingSetup {
  bool reflection = true;
  float ninc = 1, nsub = 1, nemerg = 1;  // NVIRON is the beam's
  float F = 1;                           // 1 (R) or Ninc/Nsub (T)
  float PERXD = 0, PERYD = 1;
  Spread compress = Spread::kNone, decompress = Spread::kNone;
  InterfaceKind surf1 = InterfaceKind::kBare;  // top of the medium of incidence
  InterfaceKind surf2 = InterfaceKind::kBare;  // bottom of the substrate
  std::array<float, 3> gratingAngles{};        // Theta0, Phi0, Psi0 in degrees
  std::array<float, 3> emergentAngles{};       // Theta1, Phi1, Psi1
};

// The diffraction data: a coefficient table from a file, or the scalar orders of trapezoidal
// grooves. Exactly one is set.
struct GratingOrders {
  const GratingCoefficients* file = nullptr;
  const GrooveOrders* grooves = nullptr;
};

// The lane code that traces the grooves' orders: sixteen lanes in AVX-512's registers where the
// processor has them, else eight in AVX2's encodings, else four; or a narrower one (eight lanes in
// AVX-512's encodings with its 32 registers, eight in AVX2's, four); or four with each emergent
// wave set up alone before its orders are traced in lanes. All give the same results (the tests
// compare them).
enum class OrderLanes { kWidest, kEightAvx512, kEightAvx2, kFour, kFourPreparedOneByOne };

// The beam's spectrum (AX, AY on the spectral mesh) diffracted by the grating: the emergent
// spectrum replaces it on the mesh of the emergent environment, which becomes NVIRON. With inSpace
// and without PROPZ, the beam is left on the real emergent mesh instead, keeping the light of the
// undiffracted order's footprint that lands on it (MapEmergentSpectrumInBatches); true then.
bool MapGratingSpectrum(EngineContext& context, const GratingSetup& setup,
                        const GratingOrders& orders, OrderLanes lanes = OrderLanes::kWidest,
                        bool inSpace = false);

// The light of the orders that propagate into the emergent environment towards the emergent
// frame but in directions past the band its spectral mesh holds (a direction sine beyond LMAX/2
// of that mesh along X'' or Y'', half the reciprocal of the emergent pixel): the mapping gathers
// each emergent pixel's light, so such light is never gathered and is not on the mesh. Each order
// carries a share of the light reaching the grating, taken at the incident spectrum's
// power-weighted mean direction (context.mesh and AX, AY the incident spectrum): |ORD(k)|^2 of
// grooves; of a coefficient file, the power that its matrix, interpolated there, passes of the
// incident field on the grating's axes (AX, AY weighted by their power and coherency), over that
// field's power. Of that share, the part whose incident plane waves the order sends past the band
// counts: all of it or none where the order's spread of directions lies wholly past the band or
// within it, else the incident power of those plane waves, pixel by pixel. `share` is their sum;
// `orders` lists the orders that lose kOrderNamedShare or more, as (k, l), k ascending, then l,
// with `part` where less than all of it leaves; `alongX` tells that the grating has orders l
// along X' (l is 0 otherwise).
inline constexpr double kOrderNamedShare = 1e-6;
struct OrderPastTheBand {
  int k = 0, l = 0;
  bool part = false;
};
struct OrdersBeyondBand {
  double share = 0;
  std::vector<OrderPastTheBand> orders;
  bool alongX = false;
};
OrdersBeyondBand FindOrdersBeyondBand(const EngineContext& context, const GratingSetup& setup,
                                      const GratingOrders& orders);

}  // namespace lumavert
