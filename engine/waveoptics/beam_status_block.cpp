// The SESSION.DAT records that follow each recomputation of the beam statistics, kept apart from
// the numerics so that the statistics need no record formatting.
#include "engine/platform/fortran_format.h"
#include "engine/waveoptics/beam_statistics.h"

namespace lumavert {
namespace {

// One record per line; the leading "/" gives the empty first record.
constexpr const char* kStatusBlock =
    "/, 10X, 57(\"_\"), /,"
    "10X, \"NMAX=\", I4, 3X, \"NMAY=\", I4, 3X, \"LMAX=\", F10.2, 3X, \"LMAY=\", F10.2, /,"
    "10X, \"Beam centroid:(X=\", F9.2, \",Y=\", F9.2, \")\", 3X, \"DIAM=\", F10.1, /,"
    "10X, \"XPOWER=\", E9.3, 3X, \"YPOWER=\", E9.3, 3X, \"Curvature=\", E9.2, /,"
    "17X, \"(Environment's index of refraction=\", F7.4, \")\", /,"
    "10X, 57(\"_\")";

}  // namespace

std::string_view BeamStatusFormat() { return kStatusBlock; }

std::vector<FortranValue> BeamStatusValues(const MESH& mesh, const BEAMST& beamst,
                                           const BSTATS& bstats) {
  return {mesh.NMAX,   mesh.NMAY,     mesh.LMAX,     mesh.LMAY, bstats.CENX,  bstats.CENY,
          bstats.DIAM, bstats.XPOWER, bstats.YPOWER, beamst.CR, beamst.NVIRON};
}

std::vector<std::string> BeamStatusBlock(const MESH& mesh, const BEAMST& beamst,
                                         const BSTATS& bstats) {
  return FormatRecords(kStatusBlock, BeamStatusValues(mesh, beamst, bstats)).records;
}

}  // namespace lumavert
