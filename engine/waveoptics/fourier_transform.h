// Fourier transforms of the beam.
//
// Conventions. Lengths are in wavelengths of the medium. Pixel (j, k) of an NMAX x NMAY mesh sits
// at ((j-NMAXH-1)*DX, (k-NMAYH-1)*DY) on the real mesh and at the same multiples of the reciprocal
// spacings on the spectral mesh, so the origin is pixel (NMAXH+1, NMAYH+1) on both. Direction +1
// takes a field on the real mesh to its angular spectrum on the reciprocal mesh,
//   A^(u, v) = DX*DY * sum A(x, y) exp(-2 pi i (u x + v y)),
// and direction -1 goes back with exp(+2 pi i (u x + v y)) and the spectral pixel area; the pair
// is the identity. The weight is formed in double precision so that sum |A|^2 DX DY is the same
// on both meshes even where the reciprocal lengths round in single precision. The arrays are NDIM x
// NDIM column-major (first index fastest) and only their NMAX x NMAY corner is read or written.
#pragma once

#include <functional>
#include <mutex>

#include "engine/core/engine_state.h"

namespace lumavert {

// Called once, before the work, so that the caller can show its progress note.
using TransformNotice = std::function<void()>;

// Transforms a1 when AXON is set and a2 when AYON is set (callers may pass copies such as AZ and
// WRKY, which follow the flags of AX and AY), then makes the mesh reciprocal whether or not an
// array was transformed: LMAX := NMAX/LMAX, DX := LMAX/NMAX, likewise along Y. dir > 0 means +1,
// anything else -1. Returns false, touching nothing, when the mesh has no points or no positive
// lengths, or a flagged array is smaller than the mesh corner; and false with the mesh unchanged
// but the arrays no longer usable when the memory for the work buffers cannot be had.
bool FourierTransformBeam(MESH& mesh, const BEAMST& beamst, ComplexArray& a1, ComplexArray& a2,
                          int dir, const TransformNotice& notice = {});

// The last multiplication of each component that a transform left to its caller: the factor of
// a1 and of a2 (1 for a component it did not transform). A sample s becomes ScaledSample(s,
// factor), the product formed in double precision exactly as the transform's own scaling forms it,
// so that folding it into the caller's next pass over the samples gives the same bits.
struct PendingScale {
  double a1 = 1.0;
  double a2 = 1.0;
};

inline Complex ScaledSample(Complex s, double factor) {
  return {static_cast<float>(s.real() * factor), static_cast<float>(s.imag() * factor)};
}

// FourierTransformBeam without its last pass over the samples: `pending` receives the factors
// that the caller must still multiply into the transformed components. It saves a whole pass over
// the mesh where the caller multiplies every sample next anyway.
bool FourierTransformBeamUnscaled(MESH& mesh, const BEAMST& beamst, ComplexArray& a1,
                                  ComplexArray& a2, int dir, PendingScale& pending,
                                  const TransformNotice& notice = {});

// The caller's pass over the samples of one column of a component just before a transform reads
// them: component 1 (a1) or 2 (a2), the column k = 1..NMAY of the mesh, its NMAX samples. Called
// from several threads at once, one column each, so it must only write that column.
using BeamColumnPass = std::function<void(int component, int k, Complex* column)>;

// FourierTransformBeam (or, with `pending`, FourierTransformBeamUnscaled) with the caller's pass
// over the samples made column by column inside the transform, while each column is in cache:
// the same bits as the pass made over the whole corner first, at one pass over memory less. The
// pass runs only when the transform goes ahead.
bool FourierTransformBeamAfterPass(MESH& mesh, const BEAMST& beamst, ComplexArray& a1,
                                   ComplexArray& a2, int dir, const BeamColumnPass& pass,
                                   PendingScale* pending, const TransformNotice& notice = {});

// The mesh a transform of `mesh` is on: LMAX := NMAX/LMAX, DX := LMAX/NMAX, likewise along Y.
MESH ReciprocalMesh(const MESH& mesh);

// The caller's pass over the spectrum of one line along Y of a component between the transforms
// there and back: component 1 (a1) or 2 (a2), the row j = 1..NMAX of the spectral mesh, its NMAY
// samples in the transform's own order (element 0 is the zero frequency, pixel NMAYH+1; element
// i < NMAY - NMAYH is pixel NMAYH+1+i, the rest pixel i-(NMAY-NMAYH)+1), and the factor each
// sample must be scaled by, as ScaledSample scales it, before the pass's own product. Called from
// several threads at once, one line each, so it must only write that line.
using SpectrumLinePass =
    std::function<void(int component, int j, Complex* spectrum, double factor)>;

// FourierTransformBeam there (+1) and back (-1) with the caller's pass over the spectrum between,
// in three passes over memory instead of the five of the two transforms and the pass made one
// after the other, and with one strided pass instead of two: the transforms along X there, then
// for each tile of rows the transforms along Y there, the pass and the transforms along Y back
// while the tile is in cache, then the transforms along X back. The mesh ends as the two
// transforms would leave it; each transform's rounding gain is measured and taken out, the first
// one's in the last factor, so the spectrum the pass sees is a few parts in ten million from the
// exactly scaled one. Both transforms are announced through `notice` first. With `sums`, the
// last pass also leaves there the column sums of the result that ComputeBeamStatistics would
// make (not where one array was given for both components). False as FourierTransformBeam is.
bool FourierTransformThereAndBack(MESH& mesh, const BEAMST& beamst, ComplexArray& a1,
                                  ComplexArray& a2, const SpectrumLinePass& pass,
                                  const TransformNotice& notice = {},
                                  FreshColumnSums* sums = nullptr);

// The engine's form: the mesh and presence flags of the context, with the progress note
// "Fourier transformation..." (message 190) on its console.
bool FourierTransformBeam(EngineContext& context, ComplexArray& a1, ComplexArray& a2, int dir);

// The one-dimensional transforms, in place, of the lines of one NMAX x NMAY corner with leading
// dimension ndim along one axis only: along X each of the nmay lines of nmax samples (alongX),
// else along Y each of the nmax lines of nmay samples, the origin at the middle pixel on both
// sides (odd counts included) and every output sample multiplied by weight. Single precision
// through FFTW with cached plans. False when the corner does not fit ndim or when FFTW's plans
// or the work buffers find no memory.
bool TransformCornerLines(Complex* corner, int ndim, int nmax, int nmay, int dir, double weight,
                          bool alongX);

// Makes and keeps the plans of the transforms of lines of nmax and nmay samples both ways, so that
// a transform that follows finds them made; the transforms make them themselves otherwise.
void PrepareTransforms(int nmax, int nmay);

// The number of threads a corner transform uses for an nmax x nmay corner: 1 for small corners,
// else KernelThreadCount().
int TransformThreadCount(int nmax, int nmay);

// FFTW's planner is not thread-safe: any code that plans with FFTW in this process holds this.
// Code that plans with FFTW's threads sets fftwf_plan_with_nthreads for its own plans while it
// holds it and back to one before it lets go (the setting is global).
std::mutex& FftwPlannerMutex();

}  // namespace lumavert
