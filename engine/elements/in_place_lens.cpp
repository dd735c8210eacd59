#include "engine/elements/in_place_lens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/vec3.h"
#include "engine/core/session_files.h"
#include "engine/platform/complex_product.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/band_limited_sampler.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"

namespace lumavert {
namespace {

using Vector = Vec3d;

// The unit ray direction of slopes (a, b).
Vector Direction(double a, double b) {
  const double d = std::sqrt(1.0 + a * a + b * b);
  return {a / d, b / d, 1.0 / d};
}

std::complex<double> Widen(Complex c) { return {c.real(), c.imag()}; }

void Clear(ComplexArray& a) { std::fill_n(a.data(), a.size(), Complex{}); }

// The pixels of `mesh` within `radius` of (cx, cy), and one more on every side: the box that
// holds the disc whatever the rounding. The whole mesh for an infinite radius.
SampleBox BoxAbout(const MESH& mesh, double cx, double cy, double radius) {
  SampleBox box{1, mesh.NMAX, 1, mesh.NMAY};
  if (!std::isfinite(radius)) return box;
  const double jl = std::floor((cx - radius) / mesh.DX + mesh.NMAXH + 1) - 1;
  const double jh = std::ceil((cx + radius) / mesh.DX + mesh.NMAXH + 1) + 1;
  const double kl = std::floor((cy - radius) / mesh.DY + mesh.NMAYH + 1) - 1;
  const double kh = std::ceil((cy + radius) / mesh.DY + mesh.NMAYH + 1) + 1;
  box.j0 = static_cast<int>(std::clamp(jl, 1.0, mesh.NMAX + 1.0));
  box.j1 = static_cast<int>(std::clamp(jh, 0.0, static_cast<double>(mesh.NMAX)));
  box.k0 = static_cast<int>(std::clamp(kl, 1.0, mesh.NMAY + 1.0));
  box.k1 = static_cast<int>(std::clamp(kh, 0.0, static_cast<double>(mesh.NMAY)));
  return box;
}

// The pixels that may hold incident light: those about the entrance aperture.
SampleBox EntranceBox(const MESH& mesh, const InPlaceLens& lens) {
  return BoxAbout(mesh, lens.lcx, lens.lcy, lens.entranceRadius);
}

// The incident light inside the entrance aperture, in AZ (X) and WRKY (Y).
void FillIntermediateField(EngineContext& context, const InPlaceLens& lens) {
  EngineArrays& a = context.arrays;
  BEAMST& beamst = context.beamst;
  const MESH& mesh = context.mesh;
  Clear(a.AZ);
  Clear(a.WRKY);
  const bool on1 = beamst.AXON;
  const bool on2 = beamst.AYON;
  const double r2 = lens.entranceRadius * lens.entranceRadius;
  const SampleBox box = EntranceBox(mesh, lens);
  for (int k = box.k0; k <= box.k1; ++k) {
    const double y = mesh.Y(k);
    const double ey = y - lens.lcy;
    for (int j = box.j0; j <= box.j1; ++j) {
      const double x = mesh.X(j);
      const double ex = x - lens.lcx;
      if (ex * ex + ey * ey > r2) continue;
      const Complex fx = on1 ? a.AX(j, k) : Complex{};
      const Complex fy = on2 ? a.AY(j, k) : Complex{};
      if (!lens.quasiVector) {
        a.AZ(j, k) = fx;
        a.WRKY(j, k) = fy;
        continue;
      }
      const FieldPair turned = TurnRayPolarization(beamst, x, y, ex, ey, lens.fl, fx, fy);
      a.AZ(j, k) = turned.x;
      a.WRKY(j, k) = turned.y;
    }
  }
  // The turned field is the vector field behind the lens: a later quasi-vector free-space step
  // must not mix its components a second time.
  if (lens.quasiVector) {
    beamst.AXON = beamst.AYON = true;
    beamst.vectorField = true;
  }
}

// The samples of the intermediate field that hold light (above kDarkSample of the brightest's
// power, both components together) within the box that may hold any, counted over every
// rectangle from the box's first pixel, so that whether any lies near a point costs four reads.
class LitSamples {
 public:
  static constexpr double kDarkSample = 1e-13;

  LitSamples(const SampleBox& box, const ComplexArray* x, const ComplexArray* y) : box_(box) {
    if (box.Empty()) return;
    width_ = box.j1 - box.j0 + 2;
    const int height = box.k1 - box.k0 + 2;
    count_.assign(static_cast<std::size_t>(width_) * height, 0);
    const auto power = [&](int j, int k) {
      return (x != nullptr ? std::norm((*x)(j, k)) : 0.0f) +
             (y != nullptr ? std::norm((*y)(j, k)) : 0.0f);
    };
    float brightest = 0.0f;
    for (int k = box.k0; k <= box.k1; ++k) {
      for (int j = box.j0; j <= box.j1; ++j) brightest = std::max(brightest, power(j, k));
    }
    const double dark = kDarkSample * brightest;
    // Each row's running count added to the counts of the row before.
    for (int k = box.k0; k <= box.k1; ++k) {
      int* row = &count_[static_cast<std::size_t>(k - box.k0 + 1) * width_];
      const int* above = row - width_;
      int running = 0;
      for (int j = box.j0; j <= box.j1; ++j) {
        if (brightest > 0.0f && power(j, k) > dark) ++running;
        row[j - box.j0 + 1] = running + above[j - box.j0 + 1];
      }
    }
  }

  // Whether a sample that holds light lies within kPupilLightReach pixels along each axis of the
  // point (x, y) of the mesh.
  bool Near(const MESH& mesh, double x, double y) const {
    if (count_.empty()) return false;
    const double tx = x / mesh.DX + mesh.NMAXH + 1, ty = y / mesh.DY + mesh.NMAYH + 1;
    if (!(tx > box_.j0 - kPupilLightReach - 1 && tx < box_.j1 + kPupilLightReach &&
          ty > box_.k0 - kPupilLightReach - 1 && ty < box_.k1 + kPupilLightReach)) {
      return false;
    }
    const int fx = static_cast<int>(std::floor(tx)), fy = static_cast<int>(std::floor(ty));
    const int j0 = std::max(box_.j0, fx - kPupilLightReach + 1);
    const int j1 = std::min(box_.j1, fx + kPupilLightReach);
    const int k0 = std::max(box_.k0, fy - kPupilLightReach + 1);
    const int k1 = std::min(box_.k1, fy + kPupilLightReach);
    if (j0 > j1 || k0 > k1) return false;
    return At(j1, k1) - At(j0 - 1, k1) - At(j1, k0 - 1) + At(j0 - 1, k0 - 1) > 0;
  }

 private:
  int At(int j, int k) const {
    return count_[static_cast<std::size_t>(k - box_.k0 + 1) * width_ + (j - box_.j0 + 1)];
  }

  SampleBox box_;
  int width_ = 0;
  std::vector<int> count_;
};

}  // namespace

FieldPair TurnRayPolarization(const BEAMST& beamst, double x, double y, double ex, double ey,
                              double fl, Complex ex0, Complex ey0) {
  const double a = (x - beamst.XC) * beamst.CR;
  const double b = (y - beamst.YC) * beamst.CR;
  const Vector s = Direction(a, b);
  const Vector t = Direction(a - ex / fl, b - ey / fl);
  Vector n = Cross(s, t);
  const double nn = Length(n);
  if (nn < 1e-4) return {ex0, ey0};
  for (double& c : n) c /= nn;
  const Vector p1 = Cross(n, s);
  const Vector p2 = Cross(n, t);
  const std::complex<double> fx = Widen(ex0), fy = Widen(ey0);
  const std::complex<double> fz = -(s[0] * fx + s[1] * fy) / s[2];
  const std::complex<double> en = DotField(n, fx, fy, fz);
  const std::complex<double> ep = DotField(p1, fx, fy, fz);
  const double g = std::sqrt(s[2] / t[2]);
  const std::complex<double> ox = (en * n[0] + ep * p2[0]) * g;
  const std::complex<double> oy = (en * n[1] + ep * p2[1]) * g;
  return {Complex(static_cast<float>(ox.real()), static_cast<float>(ox.imag())),
          Complex(static_cast<float>(oy.real()), static_cast<float>(oy.imag()))};
}

void ApplyInPlaceLens(EngineContext& context, const InPlaceLens& lens) {
  FillIntermediateField(context, lens);
  EngineArrays& a = context.arrays;
  const MESH& mesh = context.mesh;
  const bool on1 = context.beamst.AXON;
  const bool on2 = context.beamst.AYON;
  // The source points move off the samples as the scale departs from 1 away from the centre: the
  // incident field is taken there as its samples define it, which keeps the power of a
  // sharp-edged beam that bilinear weights would lose at its edge.
  BandLimitedField field;
  const SampleBox entrance = EntranceBox(mesh, lens);
  if (!field.FromField(mesh, on1 ? &a.AZ : nullptr, on2 ? &a.WRKY : nullptr, entrance)) {
    AbortRun(context, "ABORT: No memory for the lens's band-limited field");
  }
  const LitSamples lit(entrance, on1 ? &a.AZ : nullptr, on2 ? &a.WRKY : nullptr);
  // Only the pixels about the exit cone are asked; the rest are cleared.
  const SampleBox exit = BoxAbout(mesh, lens.lcx, lens.lcy, lens.exitRadius);
  // Each thread writes columns of its own and only reads the mapping's shared state.
  ParallelFor(mesh.NMAY, TransformThreadCount(mesh.NMAX, mesh.NMAY), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      const bool rowOut = exit.Empty() || k < exit.k0 || k > exit.k1;
      const int j0 = rowOut ? mesh.NMAX + 1 : exit.j0, j1 = rowOut ? mesh.NMAX : exit.j1;
      for (int c = 0; c < 2; ++c) {
        if (!(c == 0 ? on1 : on2)) continue;
        Complex* column = (c == 0 ? a.AX : a.AY).column(k);
        std::fill(column, column + (j0 - 1), Complex{});
        std::fill(column + j1, column + mesh.NMAX, Complex{});
      }
      if (rowOut) continue;
      const double ey = mesh.Y(k) - lens.lcy;
      for (int j = j0; j <= j1; ++j) {
        const double ex = mesh.X(j) - lens.lcx;
        const std::optional<PixelMapping> mapping = lens.map(ex, ey);
        std::array<Complex, 2> v{};
        const double sx = mapping ? lens.lcx + ex / mapping->scale : 0.0;
        const double sy = mapping ? lens.lcy + ey / mapping->scale : 0.0;
        if (mapping && lit.Near(mesh, sx, sy)) {
          v = field.At(sx, sy);
          v[0] *= mapping->factor;
          v[1] *= mapping->factor;
        }
        if (on1) a.AX(j, k) = v[0];
        if (on2) a.AY(j, k) = v[1];
      }
    }
  });
}

}  // namespace lumavert
