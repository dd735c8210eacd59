// The block walk of many rays. Lengths in vacuum wavelengths, as in the one-ray tracer. The lane
// code below repeats, for four rays at once, the steps of CrossSurface (bracket by the surface's
// sign, crossing and normal of a flat, spherical or conic face) and of the tracer's refraction
// into a homogeneous medium, each test in the form the one-ray code writes it, so that a lane
// passes where that code goes on and stops (to be done again by that code) wherever it does not.
#include "engine/rayoptics/ray_batch_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/waveoptics/parallel_for.h"

namespace lumavert {
namespace {

// Four doubles side by side, and masks of four lanes (all ones where set). GCC builds the lane
// arithmetic from SSE2 pairs, or from whole AVX2 registers in the functions compiled for it.
using D4 = double __attribute__((vector_size(32)));
using M4 = std::int64_t __attribute__((vector_size(32)));
using D2 = double __attribute__((vector_size(16)));

constexpr int kLanes = 4;
constexpr int kBlock = 256;  // rays per block: the block's lanes stay in the first-level cache

#define LANES_INLINE [[gnu::always_inline]] inline

LANES_INLINE D4 Splat(double x) { return D4{x, x, x, x}; }
LANES_INLINE D4 Select(M4 mask, D4 a, D4 b) { return mask ? a : b; }
LANES_INLINE D4 Abs(D4 x) {
  const M4 magnitude = M4{} + INT64_MAX;
  return reinterpret_cast<D4>(reinterpret_cast<M4>(x) & magnitude);
}
LANES_INLINE D4 Load(const double* x) {
  D4 v;
  std::memcpy(&v, x, sizeof v);
  return v;
}
LANES_INLINE void StoreWhere(M4 mask, D4 v, double* x) {
  const D4 kept = Select(mask, v, Load(x));
  std::memcpy(x, &kept, sizeof kept);
}

// The square root of each lane, correctly rounded, in two halves (SSE2 or their AVX forms).
LANES_INLINE D4 Sqrt(D4 x) {
#if defined(__x86_64__)
  const D2 low = __builtin_ia32_sqrtpd(__builtin_shufflevector(x, x, 0, 1));
  const D2 high = __builtin_ia32_sqrtpd(__builtin_shufflevector(x, x, 2, 3));
  return __builtin_shufflevector(low, high, 0, 1, 2, 3);
#else
  for (int i = 0; i < kLanes; ++i) x[i] = std::sqrt(x[i]);
  return x;
#endif
}

struct Lanes3 {
  D4 c[3];
  D4& operator[](int j) { return c[j]; }
  const D4& operator[](int j) const { return c[j]; }
};

LANES_INLINE D4 Dot(const Lanes3& a, const Lanes3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
LANES_INLINE D4 Dot(const Vector3& a, const Lanes3& b) {
  return Splat(a[0]) * b[0] + Splat(a[1]) * b[1] + Splat(a[2]) * b[2];
}
// a - b and a + t b, lane by lane.
LANES_INLINE Lanes3 Minus(const Lanes3& a, const Vector3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
LANES_INLINE Lanes3 Minus(const Vector3& a, const Lanes3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
LANES_INLINE Lanes3 Along(const Lanes3& a, D4 t, const Lanes3& b) {
  return {a[0] + t * b[0], a[1] + t * b[1], a[2] + t * b[2]};
}
LANES_INLINE Lanes3 Scaled(D4 s, const Lanes3& a) { return {s * a[0], s * a[1], s * a[2]}; }
LANES_INLINE Lanes3 SplatVector(const Vector3& a) {
  return {Splat(a[0]), Splat(a[1]), Splat(a[2])};
}
LANES_INLINE Lanes3 Select(M4 mask, const Lanes3& a, const Lanes3& b) {
  return {Select(mask, a[0], b[0]), Select(mask, a[1], b[1]), Select(mask, a[2], b[2])};
}

// PointInSurfaceFrame's rho2 of P + tU for a surface that is not a cylinder.
LANES_INLINE D4 Rho2Along(const SurfaceRecord& sf, const Lanes3& p, D4 t, const Lanes3& u) {
  const Lanes3 r = Minus(Along(p, t, u), sf.V);
  const D4 w = Dot(sf.a, r);
  const D4 v = Dot(r, r) - w * w;
  return Select(0.0 < v, v, Splat(0.0));
}

// The rays of a block, a component per array.
struct Block {
  int count = 0;  // rays in use; the lanes beyond up to a multiple of four are never live
  alignas(32) double p[3][kBlock];
  alignas(32) double u[3][kBlock];
  alignas(32) double er[3][kBlock];
  alignas(32) double ei[3][kBlock];
  alignas(32) double opl[kBlock];
  alignas(32) std::int64_t live[kBlock];   // all ones while the ray walks with the block
  alignas(32) std::int64_t alone[kBlock];  // all ones: the row is the one-ray tracer's to do

  void Put(int i, const RayWalk& w) {
    for (int j = 0; j < 3; ++j) {
      p[j][i] = w.p[static_cast<std::size_t>(j)];
      u[j][i] = w.u[static_cast<std::size_t>(j)];
      er[j][i] = w.e[static_cast<std::size_t>(j)].real();
      ei[j][i] = w.e[static_cast<std::size_t>(j)].imag();
    }
    opl[i] = w.opl;
  }
  RayWalk Get(int i) const {
    RayWalk w;
    for (int j = 0; j < 3; ++j) {
      w.p[static_cast<std::size_t>(j)] = p[j][i];
      w.u[static_cast<std::size_t>(j)] = u[j][i];
      w.e[static_cast<std::size_t>(j)] = {er[j][i], ei[j][i]};
    }
    w.opl = opl[i];
    return w;
  }
};

enum class RowKind { kAlone, kGlass, kAperture, kDestination };

// The rows the lanes cross: glass faces into homogeneous media and apertures, flat, spherical or
// conic, and a flat Destination plane.
RowKind Classify(const SurfaceRecord& sf) {
  if (!sf.Known()) return RowKind::kAlone;
  const bool laneShape = sf.shape == 'F' || sf.shape == 'S' || sf.shape == 'C';
  if (sf.type == 'G' && sf.k >= 0 && laneShape) return RowKind::kGlass;
  if (sf.type == 'A' && laneShape) return RowKind::kAperture;
  if (sf.type == 'D' && sf.shape == 'F') return RowKind::kDestination;
  return RowKind::kAlone;
}

// CrossSurface for four rays in index n: P moved to the crossing, the path lengthened, the normal
// there. The mask is set where the one-ray code would cross the same way.
LANES_INLINE M4 CrossLanes(const SurfaceRecord& sf, double n, Lanes3& p, const Lanes3& u, D4& opl,
                           Lanes3& normal) {
  const D4 tol = Splat(kRayTolerance);
  const Lanes3 d = Minus(sf.V, p);
  const D4 ua = Dot(sf.a, u), ad = Dot(sf.a, d), dd = Dot(d, d);
  const D4 ad2 = ad * ad;
  const D4 rho2 = dd - Select(dd < ad2, dd, ad2);
  const D4 rho2P = Select(rho2 < 0.0, Splat(0.0), rho2);
  M4 ok = ~(ua < -1 + kRayTolerance);

  // The bracket, by the surface's sign: only its verdict matters for these shapes.
  if (sf.s == 0) {
    ok &= ~(ua < tol);
    if (sf.type != 'D') ok &= ~(ad < 0.0);
  } else {
    const D4 zad = sf.ZEDGE + ad;
    const M4 axialOutsideRim = (ua > 1 - kRayTolerance) & (rho2P > sf.RA2);
    ok &= ~(ua < tol) & ~axialOutsideRim;
    // At the rim plane: the far end of the bracket (s > 0) or its near end (s < 0).
    const D4 rim = Rho2Along(sf, p, zad / ua, u);
    if (sf.s > 0) {
      ok &= ~(zad <= 0.0) & (ad > 0.0) & (rim < sf.RA2);
    } else {
      ok &= ~(ad <= 0.0) & (zad > 0.0) & ~(rim > sf.RA2);
    }
  }

  D4 t;
  switch (sf.shape) {
    case 'F': {
      t = ad / ua;
      const Lanes3 r = Minus(Along(p, t, u), sf.V);
      const D4 dist = Sqrt(Dot(r, r));
      if (sf.type == 'G') ok &= ~(dist > sf.RA);
      if (sf.type == 'A') ok &= ~((dist < sf.Rmin) | (dist > sf.RA));
      p = Along(p, t, u);
      normal = SplatVector(sf.a);
      break;
    }
    case 'S': {
      const Lanes3 w = Minus(sf.C, p);
      const D4 bq = Dot(w, u);
      const D4 dq = bq * bq + sf.RC2 - Dot(w, w);
      ok &= ~(dq < 0.0);
      t = bq - sf.s * Sqrt(dq);
      ok &= ~(t < 0.0);
      ok &= ~(Abs(Dot(sf.a, Minus(Along(p, t, u), sf.V))) > std::abs(sf.ZEDGE));
      p = Along(p, t, u);
      normal = Scaled(Splat(1 / (sf.s * sf.RC)), Minus(sf.C, p));
      break;
    }
    default: {  // 'C'
      const Lanes3 w = Minus(sf.C, p);
      const D4 aq = 1 + sf.K * ua * ua;
      const D4 bq = Dot(w, u) + sf.K * ad * ua;
      const D4 cq = Dot(w, w) - sf.RC2 + sf.K * ad * ad;
      ok &= Abs(aq) >= kRayTolerance;
      const D4 dq = bq * bq - aq * cq;
      ok &= ~(dq < 0.0);
      t = (bq + -sf.s * Sqrt(dq)) / aq;
      ok &= t >= 0.0;
      const D4 z = Dot(sf.a, Minus(Along(p, t, u), sf.V));
      ok &= ~(Abs(z) > std::abs(sf.ZEDGE));
      p = Along(p, t, u);
      // ConicNormal at the crossing.
      const D4 rho2z = 2 * sf.RC * Abs(z) - (sf.K + 1) * z * z;
      const Lanes3 r = Minus(p, sf.V);
      const D4 zr = Dot(sf.a, r);
      const Lanes3 rvec = {r[0] - zr * sf.a[0], r[1] - zr * sf.a[1], r[2] - zr * sf.a[2]};
      const D4 g = sf.s / Sqrt(sf.RC2 - (1 + sf.K) * rho2z);
      const D4 scale = 1 / Sqrt(1 + g * g * rho2z);
      normal = {scale * (sf.a[0] - g * rvec[0]), scale * (sf.a[1] - g * rvec[1]),
                scale * (sf.a[2] - g * rvec[2])};
      break;
    }
  }
  opl = opl + t * n;
  return ok;
}

// The complex field of four rays, a real and an imaginary part per component.
struct FieldLanes {
  Lanes3 re, im;
};

// sum over j of v[j] e[j].
LANES_INLINE void Project(const Lanes3& v, const FieldLanes& e, D4& re, D4& im) {
  re = v[0] * e.re[0] + v[1] * e.re[1] + v[2] * e.re[2];
  im = v[0] * e.im[0] + v[1] * e.im[1] + v[2] * e.im[2];
}

// The tracer's refraction at a glass face into the homogeneous medium of index sf.n, from index
// n, for four rays at P with normal N: U and E turned. The mask is set where the one-ray code
// would pass the ray the same way.
LANES_INLINE M4 RefractLanes(const SurfaceRecord& sf, double n, const Lanes3& p, Lanes3& u,
                             FieldLanes& e, const Lanes3& N) {
  D4 cosI = Dot(N, u);
  M4 ok = ~(cosI < kRayTolerance);
  cosI = Select(1.0 < cosI, Splat(1.0), cosI);
  const D4 sinI = Sqrt(1 - cosI * cosI);
  M4 degenerate = sinI < kRayTolerance;
  const D4 across = Select(degenerate, Splat(0.0), 1 / sinI);
  const Lanes3 s = {across * (u[1] * N[2] - u[2] * N[1]), across * (u[2] * N[0] - u[0] * N[2]),
                    across * (u[0] * N[1] - u[1] * N[0])};
  const Lanes3 pIn = {across * (N[0] - cosI * u[0]), across * (N[1] - cosI * u[1]),
                      across * (N[2] - cosI * u[2])};

  const double nBeyond = sf.n;
  const double mu = n / nBeyond;
  ok &= ~(mu * sinI >= 1.0);
  const D4 cosT = Sqrt(1 - mu * mu * sinI * sinI);
  Lanes3 refracted = {cosT * N[0] + mu * (u[0] - cosI * N[0]),
                      cosT * N[1] + mu * (u[1] - cosI * N[1]),
                      cosT * N[2] + mu * (u[2] - cosI * N[2])};
  const D4 length = Sqrt(Dot(refracted, refracted));
  ok &= ~(length < kRayTolerance);
  refracted = Scaled(1 / length, refracted);
  if (sf.s > 0) {
    // A ray leaving a cap must cross the rim plane inside the rim.
    const D4 au = Dot(sf.a, refracted);
    ok &= ~(au < kRayTolerance);
    const D4 t = (Dot(sf.a, Minus(sf.V, p)) + sf.ZEDGE) / au;
    ok &= ~(Rho2Along(sf, p, t, refracted) > sf.RA2);
  }
  D4 ts = Splat(std::sqrt(mu)), tp = ts;
  if (sf.k != 1.0) {
    const D4 root = 2 * Sqrt(cosI * cosT);
    ts = root / (cosI + cosT / mu);
    tp = root / (cosT + cosI / mu);
  }
  const D4 sinT = mu * sinI;
  degenerate |= sinT < kRayTolerance;
  const D4 acrossOut = 1 / sinT;
  const Lanes3 pOut = Select(
      degenerate, N,
      Lanes3{acrossOut * (N[0] - cosT * refracted[0]), acrossOut * (N[1] - cosT * refracted[1]),
             acrossOut * (N[2] - cosT * refracted[2])});
  // The field after the interface: ts (S.E) S + tp (Pi.E) Pout, or tp E at normal incidence.
  D4 esRe, esIm, epRe, epIm;
  Project(s, e, esRe, esIm);
  Project(pIn, e, epRe, epIm);
  esRe = ts * esRe;
  esIm = ts * esIm;
  epRe = tp * epRe;
  epIm = tp * epIm;
  FieldLanes out;
  for (int j = 0; j < 3; ++j) {
    out.re[j] = Select(degenerate, tp * e.re[j], esRe * s[j] + epRe * pOut[j]);
    out.im[j] = Select(degenerate, tp * e.im[j], esIm * s[j] + epIm * pOut[j]);
  }
  e = out;
  u = refracted;
  return ok;
}

// One row for the block's live rays in lanes; `alone` marks those the lanes leave to the one-ray
// tracer.
LANES_INLINE void RowLanes(const SurfaceRecord& sf, RowKind kind, double n, Block& b) {
  for (int i = 0; i < b.count; i += kLanes) {
    M4 live;
    std::memcpy(&live, &b.live[i], sizeof live);
    Lanes3 p = {Load(&b.p[0][i]), Load(&b.p[1][i]), Load(&b.p[2][i])};
    Lanes3 u = {Load(&b.u[0][i]), Load(&b.u[1][i]), Load(&b.u[2][i])};
    D4 opl = Load(&b.opl[i]);
    Lanes3 normal;
    M4 ok = live & CrossLanes(sf, n, p, u, opl, normal);
    if (kind == RowKind::kGlass) {
      FieldLanes e = {{Load(&b.er[0][i]), Load(&b.er[1][i]), Load(&b.er[2][i])},
                      {Load(&b.ei[0][i]), Load(&b.ei[1][i]), Load(&b.ei[2][i])}};
      ok &= RefractLanes(sf, n, p, u, e, normal);
      for (int j = 0; j < 3; ++j) {
        StoreWhere(ok, u[j], &b.u[j][i]);
        StoreWhere(ok, e.re[j], &b.er[j][i]);
        StoreWhere(ok, e.im[j], &b.ei[j][i]);
      }
    }
    for (int j = 0; j < 3; ++j) StoreWhere(ok, p[j], &b.p[j][i]);
    StoreWhere(ok, opl, &b.opl[i]);
    const M4 alone = live & ~ok;
    std::memcpy(&b.alone[i], &alone, sizeof alone);
  }
}

void RowPairs(const SurfaceRecord& sf, RowKind kind, double n, Block& b) {
  RowLanes(sf, kind, n, b);
}

[[gnu::target("avx2")]] void RowWide(const SurfaceRecord& sf, RowKind kind, double n, Block& b) {
  RowLanes(sf, kind, n, b);
}

bool WideLanes() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}

// Traces rays[0, count) (count at most kBlock).
void TraceBlock(const TracedSystem& system, RayTracer& tracer, Block& b, Ray* rays,
                TraceOutcome* outcomes, int count, bool wide) {
  b.count = (count + kLanes - 1) / kLanes * kLanes;
  for (int i = 0; i < b.count; ++i) {
    b.live[i] = i < count ? -1 : 0;
    if (i >= count) {
      b.Put(i, RayWalk{});
      continue;
    }
    const Ray& ray = rays[i];
    b.Put(i, RayWalk{{ray.P[0], ray.P[1], 0}, ray.U, ray.E, ray.P[2]});
  }
  double n = system.NVIRON;
  std::size_t row = 0;
  for (; row < system.rows.size(); ++row) {
    const SurfaceRecord& sf = system.rows[row];
    const RowKind kind = Classify(sf);
    if (kind == RowKind::kAlone) break;
    (wide ? RowWide : RowPairs)(sf, kind, n, b);
    for (int i = 0; i < count; ++i) {
      if (!b.live[i]) continue;
      if (b.alone[i]) {
        RayWalk walk = b.Get(i);
        const RowStep step = tracer.StepHomogeneous(sf, n, walk, rays[i]);
        if (step == RowStep::kOn) {
          b.Put(i, walk);
          continue;
        }
        outcomes[i] = step == RowStep::kEmitted ? TraceOutcome{} : TraceOutcome{-1, sf.row};
        b.live[i] = 0;
      } else if (kind == RowKind::kDestination) {
        EmitRay(system, sf, b.Get(i), rays[i]);
        outcomes[i] = {};
        b.live[i] = 0;
      }
    }
    if (kind == RowKind::kGlass) n = sf.n;
  }
  for (int i = 0; i < count; ++i) {
    if (!b.live[i]) continue;
    RayWalk walk = b.Get(i);
    outcomes[i] = tracer.Resume(row, n, walk, rays[i]);
  }
}

}  // namespace

void TraceRays(const TracedSystem& system, std::span<Ray> rays, std::span<TraceOutcome> outcomes,
               int threads, RayLanes lanes) {
  const bool wide = lanes == RayLanes::kWidest && WideLanes();
  const int count = static_cast<int>(rays.size());
  const int blocks = (count + kBlock - 1) / kBlock;
  ParallelFor(blocks, threads, [&](int begin, int end) {
    RayTracer tracer(system);
    auto block = std::make_unique<Block>();
    for (int k = begin; k < end; ++k) {
      const int first = k * kBlock;
      TraceBlock(system, tracer, *block, rays.data() + first, outcomes.data() + first,
                 std::min(kBlock, count - first), wide);
    }
  });
}

}  // namespace lumavert
