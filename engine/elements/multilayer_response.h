// Reflection and transmission of one plane wave by a stack of parallel layers, each layer and
// both outer media described by a complex 3x3 dielectric tensor (dielectrics, metals,
// birefringent crystals, magneto-optic media). Complex double precision throughout.
//
// Conventions:
// - Lengths are in vacuum wavelengths; wave vectors in units of the vacuum wavenumber. A plane
//   wave is E exp(+i 2 pi sigma . r) with magnetic field H = sigma x E.
// - The layer frame has the x and y axes of the stack frame and z along the stack normal,
//   pointing from the substrate toward the medium of incidence (z = -Z' of the stack frame).
//   Downward modes travel toward -z (the incident waves and the waves transmitted into the
//   substrate), upward modes toward +z (the reflected waves).
// - The stack: EPSTAB[0] is the substrate, EPSTAB[1..NLAY] the layers counted upward from the
//   substrate, EPSTAB[NLAY + 1] the medium of incidence; THICKTAB[L - 1] is the thickness of
//   layer L.
// - RMAT maps the downward amplitudes in the medium of incidence onto its upward amplitudes, TMAT
//   onto the downward amplitudes in the substrate. Both outer media are isotropic, so these
//   amplitudes are the tangential components (Ex, Ey) at the interfaces that bound the stack.
//
// The response keeps no state between calls and allocates nothing, so it may run on any number
// of threads at once. Across absorbing layers every propagation factor that enters the recursion
// is a decaying exponential: amplitudes of downward modes are referred to the top of their layer
// and those of upward modes to its bottom, so thick metals give their limit instead of overflow.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/elements/dielectric_tensor.h"

namespace lumavert {

// The tangential wave vector of the current plane wave (sigma_x, sigma_y) and its squares.
struct MLWAVE {
  double KX = 0;
  double KY = 0;
  double KX2 = 0;
  double KY2 = 0;
};

// Inline: the plane-wave pass makes one for every pixel.
inline MLWAVE MakePlaneWave(double kx, double ky) { return {kx, ky, kx * kx, ky * ky}; }

// A 2x2 complex matrix stored by columns; (i, j) with i, j = 1, 2.
struct ComplexMatrix2 {
  std::array<ComplexD, 4> m{};

  ComplexD& operator()(int i, int j) { return m[(i - 1) + 2 * (j - 1)]; }
  const ComplexD& operator()(int i, int j) const { return m[(i - 1) + 2 * (j - 1)]; }

  static ComplexMatrix2 Identity();
};

struct MultilayerStack {
  int NLAY = 0;
  std::vector<DielectricTensor> EPSTAB;  // at least NLAY + 2 slices
  std::vector<double> THICKTAB;          // at least NLAY thicknesses, vacuum wavelengths
};

// The four modes of one medium. Slots 0 and 1 hold downward modes, 2 and 3 upward modes. The field
// vector of a mode is (1, W, EZ) in slots 0 and 2 and (W, 1, EZ) in slots 1 and 3.
struct LayerModes {
  std::array<ComplexD, 4> KZ{};
  std::array<ComplexD, 4> W{};
  std::array<ComplexD, 4> EZ{};
  int downwardRoots = 0;  // roots classed downward; a well-posed medium has two of each
  int upwardRoots = 0;
};

enum class ResponseStatus {
  kOk,
  kGrazingWave,     // a medium's roots did not fall two downward and two upward
  kSingularMatrix,  // an inversion met |det| below 1e-8
  kNotFinite,       // the result overflowed
};

struct MultilayerResponse {
  ComplexMatrix2 RMAT;  // zero unless status is kOk
  ComplexMatrix2 TMAT;
  ResponseStatus status = ResponseStatus::kOk;
  // The medium of EPSTAB where the response failed (0 the substrate, NLAY + 1 the medium of
  // incidence): its modes, or their match with the medium below; -1 while the status is kOk.
  int medium = -1;
};

ComplexD RaiseComplexToPower(ComplexD z, int n);  // z^n for n > 0, 1 for n = 0, 0 for n < 0

// b = a^-1. False, and b untouched, when |det a| < `limit` (or det a is 0).
bool InvertComplexMatrix2(const ComplexMatrix2& a, ComplexMatrix2& b, double limit = 1e-8);

// The four roots sigma_z of det M(sigma_z) = 0 for medium `eps`, in the order they are found.
std::array<ComplexD, 4> ComputeLayerCoefficients(const DielectricTensor& eps, const MLWAVE& wave);

// Sorts the roots into downward and upward modes and finds their field vectors.
LayerModes ComputeLayerEigenvectors(const DielectricTensor& eps, const MLWAVE& wave,
                                    const std::array<ComplexD, 4>& roots);

MultilayerResponse ComputeMultilayerResponse(const MLWAVE& wave, const MultilayerStack& stack);

// The scalar permittivities of the media of a stack (substrate first) when every one of them is
// isotropic, as most coatings are; nothing otherwise. Coatings repeat a few materials: a medium
// whose permittivity (bit for bit) met an earlier one takes that one's admittances, and a layer
// that repeats an earlier one's permittivity and thickness its propagation factor, from one of
// kKeptMedia stores (identical numbers, without the square roots, quotients and phasors).
struct IsotropicMedia {
  static constexpr int kKeptMedia = 8;
  std::vector<ComplexD> eps;
  std::vector<int> admittanceStore;  // per medium: its store, or -1 when nothing repeats it
  std::vector<bool> admittanceKept;  // per medium: its store was filled by an earlier medium
  std::vector<int> phaseStore;       // the same per layer L at [L] (0 unused)
  std::vector<bool> phaseKept;
  // Every medium lossless, and the least of their permittivities: a plane wave with
  // kx^2 + ky^2 at most that propagates in every medium, its admittances all real.
  bool lossless = false;
  double leastEps = 0;
};
std::optional<IsotropicMedia> IsotropicMediaOf(const MultilayerStack& stack);

// The response of an all-isotropic stack, where `media` is given, from the s and p admittances of
// its media, by the recursion of the reflection coefficient from the substrate upward (of the
// upward and downward amplitudes themselves, divided once at the top, for a wave that propagates
// in every medium of a lossless stack): the numbers of ComputeMultilayerResponse, to rounding, at
// a small part of its cost. ComputeMultilayerResponse itself where `media` is null, where a
// medium is within 1e-2 of grazing or a denominator comes near zero (resonances, nodes of the
// field at an interface), where the amplitudes leave the range the recursion keeps them in
// (stacks of absurd indices), and where the quick result is not finite, so the reported failures
// are the same either way.
MultilayerResponse ComputeStackResponse(const MLWAVE& wave, const MultilayerStack& stack,
                                        const IsotropicMedia* media);

// What a caller takes of the responses. With kReflectionOnly the quick isotropic responses leave
// TMAT zero and skip its arithmetic; a wave whose transmission would not be finite still goes to
// the general solver (which fills both matrices).
enum class ResponseParts { kBoth, kReflectionOnly };

// ComputeStackResponse of `count` plane waves: responses[i] for waves[i], the same numbers. The
// quick isotropic responses are taken kWaveBatch waves at a time, which lets the processor overlap
// the waves' long chains of dependent arithmetic.
inline constexpr int kWaveBatch = 16;
void ComputeStackResponses(const MLWAVE* waves, int count, const MultilayerStack& stack,
                           const IsotropicMedia* media, MultilayerResponse* responses,
                           ResponseParts parts = ResponseParts::kBoth);

// One matrix of the responses of a batch (RMAT or TMAT), laid out for a caller that takes the
// waves in vector lanes: each part of each element in an array of its own, every wave at the
// position in the batch the caller gives it, with its status.
enum class ResponseMatrix { kReflection, kTransmission };
struct ResponseLanes {
  alignas(64) double re[4][kWaveBatch];  // (1, 1), (1, 2), (2, 1), (2, 2)
  alignas(64) double im[4][kWaveBatch];
  ResponseStatus status[kWaveBatch];
};

// ComputeStackResponses of `count` (at most kWaveBatch) plane waves into `out`: waves[k] at
// position positions[k] (distinct positions below kWaveBatch), the same numbers as the matrix of
// its MultilayerResponse (zero where the status is not kOk); the other positions are left as they
// were. The quick responses write their elements straight into the arrays, a whole register at a
// time where the lanes' positions follow one another.
void ComputeStackResponseLanes(const MLWAVE* waves, const int* positions, int count,
                               const MultilayerStack& stack, const IsotropicMedia* media,
                               ResponseMatrix matrix, ResponseLanes& out);

// The quick isotropic responses take the waves in lanes of a vector register: 2 on every x86-64
// processor, 4 and 8 where it has the wider registers (8 in GCC builds only). The widths this
// processor runs, the one ComputeStackResponses takes first (the widest); the numbers are the
// same whatever the width, as every lane makes the operations of the one-wave recursion.
std::vector<int> IsotropicLaneWidths();

// ComputeStackResponses with lanes of the given width (one of IsotropicLaneWidths()).
void ComputeStackResponsesWithLanes(int lanes, const MLWAVE* waves, int count,
                                    const MultilayerStack& stack, const IsotropicMedia* media,
                                    MultilayerResponse* responses,
                                    ResponseParts parts = ResponseParts::kBoth);

// ComputeStackResponseLanes with lanes of the given width (one of IsotropicLaneWidths()).
void ComputeStackResponseLanesWithLanes(int lanes, const MLWAVE* waves, const int* positions,
                                        int count, const MultilayerStack& stack,
                                        const IsotropicMedia* media, ResponseMatrix matrix,
                                        ResponseLanes& out);

}  // namespace lumavert
