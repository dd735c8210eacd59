// The rules of a multilayer stack's values (MLYR): one definition, which the engine applies as it
// reads a stack from a command file and the front end applies to the block where it is typed.
// Values arrive as the engine reads them: single precision. The media the beam crosses on the
// way in and out are common/media_rules.h's.
#pragma once

namespace lumavert::multilayer_rules {

// The vacuum wavelength LAMBDA the thicknesses are given in: above 0.
inline bool LambdaAccepted(float lambda) { return lambda > 0; }
// The substrate's index Nsub: at least 1.
inline bool SubstrateIndexAccepted(float nsub) { return nsub >= 1; }
// The count of layers: from 0 to the most a stack holds (the run's LAYER, which the front end
// learns only at Launch).
inline bool LayerCountAccepted(int count) { return count >= 0; }
inline bool LayerCountWithin(int count, int most) { return count <= most; }
// A layer's thickness: not negative.
inline bool ThicknessAccepted(float thickness) { return thickness >= 0; }
// The polar Euler angle Theta of the axes an anisotropic layer's tensor is given in: 0 to 180.
inline bool EulerThetaAccepted(float theta) { return theta >= 0 && theta <= 180; }
// The medium of incidence's index Ninc: at least the environment's index NVIRON.
inline bool IncidenceIndexAccepted(float ninc, float nviron) { return ninc >= nviron; }

}  // namespace lumavert::multilayer_rules
