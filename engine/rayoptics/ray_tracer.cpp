// The ray tracer's walk through the rows, its interactions and its emission. Lengths in vacuum
// wavelengths; directions are unit vectors of the incident frame until the emission turns them
// into the emergent frame.
#include "engine/rayoptics/ray_tracer.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "engine/platform/complex_product.h"

namespace lumavert {
namespace {

using Cplx = std::complex<double>;

// v normalized; false (v unchanged) when its length is below the tolerance.
bool Normalize(Vector3& v) {
  const double length = Length(v);
  if (length < kRayTolerance) return false;
  v = (1 / length) * v;
  return true;
}

// The field after an interface: fs (S.E) S + fp (Pi.E) Pout, or fp E at normal incidence. The
// factors are real at glass surfaces and complex at mirrors.
template <typename Factor>
ComplexVector3 SplitField(const ComplexVector3& e, bool degenerate, const Vector3& s,
                          const Vector3& pIn, const Vector3& pOut, Factor fs, Factor fp) {
  ComplexVector3 out;
  if (degenerate) {
    for (std::size_t j = 0; j < 3; ++j) out[j] = fp * e[j];
    return out;
  }
  const Cplx es = fs * DotField(s, e);
  const Cplx ep = fp * DotField(pIn, e);
  for (std::size_t j = 0; j < 3; ++j) out[j] = es * s[j] + ep * pOut[j];
  return out;
}

// A deflected ray leaving a cap must cross the rim plane inside the rim.
bool LeavesInsideRim(const SurfaceRecord& sf, const Vector3& p, const Vector3& u, double au) {
  const double t = (Dot(sf.a, sf.V - p) + sf.ZEDGE) / au;
  const SurfaceFrame rim = PointInSurfaceFrame(sf, p + t * u);
  if (rim.rho2 > sf.RA2) return false;
  return !(sf.shape == 'L' && std::abs(rim.y) > sf.LA);
}

Vector3 EmergentAxis(const std::array<float, 9>& emrot, int k) {
  const auto at = [&](int j) {
    return static_cast<double>(emrot[static_cast<std::size_t>(3 * k + j)]);
  };
  return {at(0), at(1), at(2)};
}

}  // namespace

TracedSystem LoadTracedSystem(const Array2D<double>& systab, int items,
                              const std::array<float, 9>& emrot, float nviron) {
  TracedSystem system;
  system.EMROT = emrot;
  system.NVIRON = nviron;
  system.ITEMS = items;
  for (int row = 1; row <= items; ++row) {
    system.rows.push_back(LoadSurface(systab, row));
    if (system.rows.back().type == 'D') break;
  }
  return system;
}

TraceOutcome RayTracer::Trace(Ray& ray) {
  medium_ = MediumWord::kFree;
  n_ = system_.NVIRON;
  RayWalk walk{{ray.P[0], ray.P[1], 0}, ray.U, ray.E, ray.P[2]};
  return Walk(0, walk, ray);
}

TraceOutcome RayTracer::Resume(std::size_t first, double n, RayWalk& walk, Ray& ray) {
  medium_ = MediumWord::kHomogeneous;
  n_ = n;
  return Walk(first, walk, ray);
}

RowStep RayTracer::StepHomogeneous(const SurfaceRecord& sf, double n, RayWalk& walk, Ray& ray) {
  medium_ = MediumWord::kHomogeneous;
  n_ = n;
  return Step(sf, walk, ray);
}

TraceOutcome RayTracer::Walk(std::size_t first, RayWalk& walk, Ray& ray) {
  for (std::size_t row = first; row < system_.rows.size(); ++row) {
    const SurfaceRecord& sf = system_.rows[row];
    const RowStep step = Step(sf, walk, ray);
    if (step == RowStep::kBlocked) return {-1, sf.row};
    if (step == RowStep::kEmitted) return {};
  }
  return {-1, system_.ITEMS + 1};
}

RowStep RayTracer::Step(const SurfaceRecord& sf, RayWalk& walk, Ray& ray) {
  if (!sf.Known()) return RowStep::kBlocked;
  Vector3& p = walk.p;
  Vector3& u = walk.u;
  Vector3 normal{};
  if (medium_ == MediumWord::kGradient) {
    // The stepper has no emission: a Destination plane inside the medium is not reached.
    if (sf.type == 'D') return RowStep::kBlocked;
    len_ = 2 * (std::abs(sf.ZEDGE) + Length(sf.V - entryVertex_) + len_ + sf.RA + sf.LA);
    const int result = TraceRayInGrinMedium(grin_, sf, p, u, walk.e, normal, walk.opl, n_,
                                            gradient_, sf.Rmin, len_);
    if (result == kGrinBlocked) return RowStep::kBlocked;
    if (result == kGrinAperturePassed || sf.type == 'A') return RowStep::kOn;
  } else {
    if (!CrossSurface(sf, rayState_, p, u, walk.opl, n_, normal)) return RowStep::kBlocked;
    if (sf.type == 'A') return RowStep::kOn;
    if (sf.type == 'D') {
      EmitRay(system_, sf, walk, ray);
      return RowStep::kEmitted;
    }
  }
  return Interact(sf, p, u, walk.e, normal) ? RowStep::kOn : RowStep::kBlocked;
}

bool RayTracer::EnterMedium(const SurfaceRecord& sf, const Vector3& p, double& nBeyond,
                            double& coating) {
  coating = sf.k;
  if (sf.k >= 0) {
    medium_ = sf.n == 1.0 ? MediumWord::kFree : MediumWord::kHomogeneous;
    nBeyond = sf.n;
    return true;
  }
  coating = sf.k + 2;
  grin_ = LoadGrinMedium(sf);
  medium_ = MediumWord::kGradient;
  if (!InsideGrinCylinder(grin_, p)) return false;
  len_ = std::abs(sf.ZEDGE) + sf.RA + sf.LA;
  entryVertex_ = sf.V;
  return GrinIndexAt(grin_, p, nBeyond, gradient_) == 0;
}

bool RayTracer::Interact(const SurfaceRecord& sf, Vector3& p, Vector3& u, ComplexVector3& e,
                         const Vector3& normal) {
  const Vector3& N = normal;
  double cosI = Dot(N, u);
  if (cosI < kRayTolerance) return false;  // grazing, or arriving from behind
  cosI = std::min(cosI, 1.0);
  // |U x N| = |N - cos_i U| = sin_i: the s and p vectors share one length, and so do the
  // reflected p vector (sin_i) and the transmitted one (sin_t = mu sin_i).
  const double sinI = std::sqrt(1 - cosI * cosI);
  bool degenerate = sinI < kRayTolerance;
  const double across = degenerate ? 0 : 1 / sinI;
  const Vector3 s = across * Cross(u, N);
  const Vector3 pIn = across * (N - cosI * u);

  if (sf.type == 'M') {
    Vector3 reflected = u - 2 * cosI * N;
    Normalize(reflected);
    if (sf.s < 0) {
      const double au = Dot(sf.a, reflected);
      if (au > -kRayTolerance) return false;
      if (!LeavesInsideRim(sf, p, reflected, au)) return false;
    }
    Cplx rs = 1, rp = 1;
    if (sf.n != 0 || sf.k != 0) {
      const Cplx eps = Cplx(sf.n * sf.n - sf.k * sf.k, 2 * sf.n * sf.k) / (n_ * n_);
      const Cplx w = std::sqrt(eps + cosI * cosI - 1.0);
      rs = (cosI - w) / (cosI + w);
      rp = (w - eps * cosI) / (w + eps * cosI);
    }
    const Vector3 pOut = across * (cosI * reflected + N);
    // The p component changes its sign with the reflected p vector; at normal incidence E' = rp E.
    e = SplitField(e, degenerate, s, pIn, pOut, rs, degenerate ? rp : -rp);
    u = reflected;
    return true;
  }

  double nBeyond = 1, coating = 0;
  if (!EnterMedium(sf, p, nBeyond, coating)) return false;
  const double mu = n_ / nBeyond;
  if (mu * sinI >= 1) return false;  // total internal reflection is not followed
  const double cosT = std::sqrt(1 - mu * mu * sinI * sinI);
  Vector3 refracted = cosT * N + mu * (u - cosI * N);
  Normalize(refracted);
  if (sf.s > 0) {
    const double au = Dot(sf.a, refracted);
    if (au < kRayTolerance) return false;
    if (!LeavesInsideRim(sf, p, refracted, au)) return false;
  }
  double ts = std::sqrt(mu), tp = ts;
  if (coating != 1.0) {
    const double root = 2 * std::sqrt(cosI * cosT);
    ts = root / (cosI + cosT / mu);
    tp = root / (cosT + cosI / mu);
  }
  const double sinT = mu * sinI;
  degenerate = degenerate || sinT < kRayTolerance;
  const Vector3 pOut = degenerate ? N : (1 / sinT) * (N - cosT * refracted);
  e = SplitField(e, degenerate, s, pIn, pOut, ts, tp);
  u = refracted;
  n_ = nBeyond;
  return true;
}

void EmitRay(const TracedSystem& system, const SurfaceRecord& sf, const RayWalk& walk, Ray& ray) {
  const Vector3 d = walk.p - sf.V;
  const Vector3 x = EmergentAxis(system.EMROT, 0);
  const Vector3 y = EmergentAxis(system.EMROT, 1);
  const Vector3 z = EmergentAxis(system.EMROT, 2);
  const Vector3& u = walk.u;
  const ComplexVector3& e = walk.e;
  ray.P = {Dot(x, d), Dot(y, d), walk.opl};
  ray.U = {Dot(x, u), Dot(y, u), Dot(z, u)};
  ray.E = {DotField(x, e), DotField(y, e), DotField(z, e)};
}

PolarizationAngles EmergentPolarization(const Vector3& u, const ComplexVector3& e) {
  const double ux = u[0], uy = u[1], uz = u[2];
  Cplx exl, eyl;
  if (1 + uz < kRayTolerance) {
    // Straight back along z: the ray's own frame is the incident one turned about y.
    exl = -e[0];
    eyl = e[1];
  } else {
    const double c = 1 / (1 + uz);
    exl = (1 - c * ux * ux) * e[0] - c * ux * uy * e[1] - ux * e[2];
    eyl = -c * ux * uy * e[0] + (1 - c * uy * uy) * e[1] - uy * e[2];
  }
  PolarizationAngles angles;
  if (std::abs(exl) + std::abs(eyl) < kRayTolerance) {
    angles.weak = true;
    return angles;
  }
  using CF = std::complex<float>;
  const CF x(exl), y(eyl);
  // With chi = Eyl/Exl, or its reciprocal r when |Exl| < |Eyl|; the angles' formulas are
  // rewritten in r so that a zero Exl stays finite.
  float psiY = 0, psiX = 0, sin2Eta = 0;
  bool defined = false;
  if (std::abs(x) >= std::abs(y)) {
    const CF chi = y / x;
    const float chi2 = std::norm(chi);
    psiY = 2 * chi.real();
    psiX = 1 - chi2;
    defined = std::abs(psiY) + std::abs(psiX) > static_cast<float>(kRayTolerance);
    sin2Eta = -2 * chi.imag() / (1 + chi2);
  } else {
    const CF r = x / y;
    const float r2 = std::norm(r);
    psiY = 2 * r.real();
    psiX = r2 - 1;
    defined = std::abs(psiY) + std::abs(psiX) > static_cast<float>(kRayTolerance) * r2;
    sin2Eta = 2 * r.imag() / (r2 + 1);
  }
  if (defined) angles.psi = (90 / kPiF) * std::atan2(psiY, psiX);
  if (sin2Eta >= 1) {
    angles.eta = 45;
  } else if (sin2Eta <= -1) {
    angles.eta = -45;
  } else {
    angles.eta = (90 / kPiF) * std::asin(sin2Eta);
  }
  return angles;
}

}  // namespace lumavert
