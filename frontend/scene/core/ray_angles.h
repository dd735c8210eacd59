// Directions of the front end's ray tracer. A direction is two angles in degrees: theta from the
// +z axis and phi in the xy-plane from the +x axis; its unit vector is
// (sin theta cos phi, sin theta sin phi, cos theta). Vectors are CVertex values whose screen
// position is unused.
#pragma once

#include "frontend/scene/core/vertex.h"

namespace lumavert::fe {

// The vector of length `length` in the direction (theta, phi).
CVertex AnglesToVector(double theta, double phi, double length);

// The direction of v. Components within 1e-6 of the axes count as on them: phi is 90 (270 for
// y < 0) when |x| < 1e-6, theta 0 (180 for z < 0) when the xy-length is below 1e-6. Phi lies in
// [0, 360).
void VectorToAngles(const CVertex& v, double& theta, double& phi);

// The angle in degrees between the directions (theta1, phi1) and (theta2, phi2). The cosine is
// held to [-1, 1], so two equal directions give 0 instead of an arccos of 1 + ε that is no number.
double AngleBetween(double theta1, double phi1, double theta2, double phi2);

CVertex CrossProduct(const CVertex& a, const CVertex& b);

// v turned by minus `degrees` about the axis a (so turning N about D × N by β moves N towards D);
// v unchanged when |a| < 1e-6.
CVertex RotateAboutAxis(const CVertex& a, double degrees, const CVertex& v);

double Dot(const CVertex& a, const CVertex& b);

}  // namespace lumavert::fe
