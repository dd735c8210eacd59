// One pass over the new mesh; each point is located on the old mesh and interpolated there.
#include "engine/waveoptics/mesh_rescale.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/numbers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/option_answers.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {
namespace {

struct MeshRequest {
  int nmax = 0, nmay = 0;
  float lmax = 0, lmay = 0;
};

// Judges a typed line as a whole; command-file values go through the same limits one by one in
// ReadNewMesh, so that each refusal has its own message.
bool MeshUsable(const MeshRequest& m, int ndim) {
  return m.nmax >= 1 && m.nmay >= 1 && m.nmax <= ndim && m.nmay <= ndim &&
         !SamplingDegenerates(m.nmax, m.nmay, m.lmax, m.lmay);
}

// The range test on the angle accepts 0 but not 360, and a NaN fails it as well.
MeshFrame ReadFrame(EngineContext& context) {
  const auto v = ReadRealTriple(
      context, {.prompt = "     center & orientation angle of new coordinates (Xc,Yc,Theta): ",
                .check = [](const std::array<float, 3>& t) { return t[2] >= 0 && t[2] < 360; }});
  return {v[0], v[1], WithinFirstTurn(v[2])};
}

// Typed as two integers and two reals on one line; from COMMAND.DAT two value lines, the point
// counts truncated. A mesh without points or without a positive length cannot be built, and one
// beyond NDIM does not fit the arrays: both end a command-file run.
MeshRequest ReadNewMesh(EngineContext& context) {
  const std::string prompt = "     New mesh parameters (NMAX,NMAY,LMAX,LMAY): ";
  const int ndim = context.sizes.NDIM;
  MeshRequest m;
  if (context.modes.INTERACTIVE) {
    AskUntilAccepted(context, prompt, [&](ListDirectedReader& reader) {
      // ReadEvery comes first, so the limits are judged only when all four values were read.
      return ReadEvery(reader, m.nmax, m.nmay, m.lmax, m.lmay) && MeshUsable(m, ndim);
    });
    return m;
  }
  const auto points = ReadIntegerPair(context, {.prompt = prompt});
  m.nmax = points[0];
  m.nmay = points[1];
  // The counts are settled before the lengths are read, and the NDIM limit has a catalogue message
  // of its own.
  if (m.nmax > ndim || m.nmay > ndim) {
    ShowMessage(context, 248);
    EndSession(context);
  }
  if (m.nmax < 1 || m.nmay < 1) RefuseCommandValue(context, "A mesh without points");
  const auto lengths = ReadRealPair(
      context, {.check = [](const std::array<float, 2>& l) { return l[0] > 0 && l[1] > 0; },
                .checkFileValues = true,
                .onFileRefusal = CommandValueRefusal("A mesh length that is not positive")});
  m.lmax = lengths[0];
  m.lmay = lengths[1];
  // Positive lengths alone do not make a mesh usable: the sampling can still degenerate for these
  // counts. The temporary MESH serves only to report the refused values.
  if (SamplingDegenerates(m.nmax, m.nmay, m.lmax, m.lmay)) {
    MESH shown;
    shown.Set(m.nmax, m.nmay, m.lmax, m.lmay);
    TellDegenerateMesh(context, shown);
    RefuseCommandValue(context, "A mesh that cannot be sampled");
  }
  return m;
}

}  // namespace

void ResampleOntoMesh(const MESH& old, const MESH& fresh, const MeshFrame& frame, BEAMST& beamst,
                      const ComplexArray& ax, const ComplexArray& ay, ComplexArray& az,
                      ComplexArray& wrky) {
  const bool turn = frame.theta != 0.0f;
  const bool onX = beamst.AXON;
  const bool onY = beamst.AYON;
  // A turn mixes the two components, so both outputs are cleared even when only one is present at
  // the start. Points that the resampling leaves unwritten then hold zero instead of stale data.
  if (onX || turn) std::fill_n(az.data(), az.size(), Complex{});
  if (onY || turn) std::fill_n(wrky.data(), wrky.size(), Complex{});
  const TurnedFrame turned =
      TurnedFrameOf(frame.xc, frame.yc, turn, frame.theta * kRadiansPerDegree);
  ResampleInFrame(old, fresh, turned, beamst, ax, ay, az, wrky);
}

int RescaleMesh(EngineContext& context) {
  ShowMessage(context, 360);
  if (context.modes.ATTENDED) ShowMessage(context, 370);
  const MeshFrame frame = ReadFrame(context);
  const MeshRequest m = ReadNewMesh(context);
  // Echoed only once the frame and the mesh have both been read, so an interactive entry that was
  // turned down leaves no echo line.
  WriteEchoLine(context, "Xc,Yc,Theta", "1P, 3G16.8", {frame.xc, frame.yc, frame.theta});
  WriteEchoLine(context, "NMAX0,NMAY0", "2I6", {m.nmax, m.nmay});
  WriteEchoLine(context, "LMAX0,LMAY0", "1P, 2G16.8", {m.lmax, m.lmay});
  LogValues(context, "5X, \"Xc=\", F9.2, 3X, \"Yc=\", F9.2, 3X, \"Theta=\", F6.2",
            {frame.xc, frame.yc, frame.theta});
  ShowMessage(context, 380);
  // Built apart from context.mesh, because the resampling still needs the old spacing and origin
  // to locate each new point; the old mesh is replaced only afterwards.
  MESH fresh;
  fresh.Set(m.nmax, m.nmay, m.lmax, m.lmay);
  EngineArrays& a = context.arrays;
  BEAMST& beamst = context.beamst;
  // AZ and WRKY serve as output space, since AX and AY are read throughout the pass and cannot be
  // overwritten in place. Whatever AZ held before is lost when it is cleared.
  ResampleOntoMesh(context.mesh, fresh, frame, beamst, a.AX, a.AY, a.AZ, a.WRKY);
  context.mesh = fresh;
  // The flags are tested after the resampling because a turn sets both: a beam with AXON alone and
  // Theta = 30 arrives here with AYON set too, and AY must be copied as well. Where the arrays are
  // equal in size the copy takes them whole, so going from 256 x 256 points to 128 x 128 also
  // overwrites the old samples outside the new corner with zeros.
  if (beamst.AXON) CopyBeamArray(a.AZ, a.AX, fresh);
  if (beamst.AYON) CopyBeamArray(a.WRKY, a.AY, fresh);
  return 1;
}

}  // namespace lumavert
