#include "engine/waveoptics/beam_statistics.h"

#include <algorithm>
#include <cmath>

#include "engine/waveoptics/mesh_geometry.h"

namespace lumavert {
namespace {

// A component at or below this power is numerical dust and is dropped.
constexpr float kLeastPower = 1e-10f;

struct IntensitySums {
  double px = 0, py = 0, sx = 0, sy = 0, sxx = 0, syy = 0;
};

IntensitySums SumIntensities(const MESH& mesh, const BEAMST& beamst, const ComplexArray& ax,
                             const ComplexArray& ay) {
  IntensitySums s;
  const bool useX = beamst.AXON && CornerFits(ax, mesh);
  const bool useY = beamst.AYON && CornerFits(ay, mesh);
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const double y = mesh.Y(k);
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double x = mesh.X(j);
      const double px = useX ? std::norm(std::complex<double>(ax(j, k))) : 0.0;
      const double py = useY ? std::norm(std::complex<double>(ay(j, k))) : 0.0;
      const double p = px + py;
      s.px += px;
      s.py += py;
      s.sx += p * x;
      s.sy += p * y;
      s.sxx += p * x * x;
      s.syy += p * y * y;
    }
  }
  return s;
}

void ResetStepState(BEAMST& beamst, BSTATS& bstats, PROPSTEP& propstep, ABERR& aberr) {
  propstep.ZDIR = 1.0f;
  propstep.QWX = 1.0f;
  propstep.QWY = 1.0f;
  propstep.PROPZ = propstep.FRESNEL = propstep.XFRESNEL = propstep.FRAUNHOFER = false;
  propstep.LENSON = propstep.LENSQUAD = propstep.LENSFL = propstep.QUASIV = false;
  aberr.ABTYPE = "None   ";
  beamst.AZON = false;
  beamst.RAYSON = false;
  bstats.XPOWER = bstats.YPOWER = bstats.CENX = bstats.CENY = bstats.DIAM = 0.0f;
}

// Drops a component without power: the flag goes and the whole array is zeroed, outside the
// corner too, so that no stale samples come back if the mesh later grows.
void DropIfPowerless(float& power, bool& present, ComplexArray& a) {
  if (power > kLeastPower) return;
  power = 0.0f;
  present = false;
  std::fill_n(a.data(), a.size(), Complex{});
}

}  // namespace

bool ComputeBeamStatistics(MESH const& mesh, BEAMST& beamst, BSTATS& bstats, PROPSTEP& propstep,
                           ABERR& aberr, ComplexArray& ax, ComplexArray& ay) {
  ResetStepState(beamst, bstats, propstep, aberr);
  if (!beamst.AXON && !beamst.AYON) return false;

  const IntensitySums s = SumIntensities(mesh, beamst, ax, ay);
  const double total = s.px + s.py;
  double cenx = 0, ceny = 0, second = 0;
  if (total > 0) {
    cenx = s.sx / total;
    ceny = s.sy / total;
    second = s.sxx / total + s.syy / total - cenx * cenx - ceny * ceny;
  }
  bstats.CENX = static_cast<float>(cenx);
  bstats.CENY = static_cast<float>(ceny);
  // Twice the root of twice the radial second moment; a single-pixel beam can round the moment
  // below zero, and then it has no width.
  bstats.DIAM = second > 0 ? static_cast<float>(2.0 * std::sqrt(2.0 * second)) : 0.0f;
  const double scale = static_cast<double>(beamst.NVIRON) * mesh.DX * mesh.DY;
  bstats.XPOWER = static_cast<float>(s.px * scale);
  bstats.YPOWER = static_cast<float>(s.py * scale);
  DropIfPowerless(bstats.XPOWER, beamst.AXON, ax);
  DropIfPowerless(bstats.YPOWER, beamst.AYON, ay);
  return true;
}

bool ComputeBeamStatistics(EngineContext& context) {
  return ComputeBeamStatistics(context.mesh, context.beamst, context.bstats, context.propstep,
                               context.aberr, context.arrays.AX, context.arrays.AY);
}

}  // namespace lumavert
