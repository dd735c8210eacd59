#include "frontend/workbench/core/ray_hits_graph.h"

#include <cmath>

#include "common/numbers.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/ray.h"
#include "frontend/viewers/core/graph.h"

namespace lumavert::fe {
namespace {

constexpr int kCirclePoints = 30;
// The part of an outlined aperture's span the range adds on each side.
constexpr double kOutlineMargin = 0.15;

void AddPoint(CKurve& curve, double x, double y) {
  curve.GetXSet().Add(x);
  curve.GetYSet().Add(y);
}

CKurve& AddOutline(CGraph& graph, int lineWidth) {
  CKurve& curve = *graph.AddCurve();
  curve.lineWidth = lineWidth;
  curve.pointType = 0;
  graph.axes = true;
  graph.frame = false;
  return curve;
}

// 30 points from the top clockwise, the last on the first.
void AddCircle(CGraph& graph, double radius) {
  CKurve& circle = AddOutline(graph, 1);
  for (int k = 0; k < kCirclePoints; ++k) {
    const double angle = k * 2.0 * kPi / (kCirclePoints - 1);
    AddPoint(circle, radius * std::sin(angle), radius * std::cos(angle));
  }
}

// The rectangle 2b wide and 2a high, turned counter-clockwise by `degrees`.
void AddRectangle(CGraph& graph, double a, double b, double degrees) {
  CKurve& outline = AddOutline(graph, 2);
  const double c = std::cos(degrees * kRadiansPerDegree);
  const double s = std::sin(degrees * kRadiansPerDegree);
  const double corners[5][2] = {{-b, -a}, {b, -a}, {b, a}, {-b, a}, {-b, -a}};
  for (const auto& p : corners) AddPoint(outline, p[0] * c - p[1] * s, p[0] * s + p[1] * c);
}

}  // namespace

void CollectHits(const CRayList& rays, const std::string& surfaceName,
                 std::vector<const CRay*>& hits) {
  hits.clear();
  for (int i = 0; i < rays.GetCount(); ++i) {
    if (const CRay* ray = rays.GetAt(i)) ray->CollectByName(surfaceName, hits);
  }
}

HitsAperture ReadHitsAperture(const CModel3D& surfaceModel) {
  HitsAperture aperture;
  aperture.inner = surfaceModel.GetParameterDouble("RAPER1");
  aperture.outer = surfaceModel.GetParameterDouble("RAPERT");
  if (!(aperture.outer > 0.0)) aperture.outer = surfaceModel.GetParameterDouble("RAPER2");
  aperture.shape = surfaceModel.GetParameterString("SSHAPE");
  aperture.halfLength = surfaceModel.GetParameterDouble("LLA");
  aperture.axisAngle = surfaceModel.GetParameterDouble("LPHI");
  return aperture;
}

void FillRayHitsGraph(CGraph& graph, const std::vector<const CRay*>& hits,
                      const HitsAperture& aperture) {
  graph.axes = false;
  graph.frame = true;
  // The hits are what is read: no tick label under them, none against the frame (a label keeps
  // a big tick's length inside it).
  graph.labelInset = 2 * graph.tickLength;
  graph.labelsAvoidMarkers = true;
  // The aperture's outline runs through the ticks of its radius: the labels there stay readable
  // and alike on both sides of the axes.
  graph.labelsOverCurves = true;
  graph.RemoveAllCurves();
  CKurve& points = *graph.AddCurve();
  points.GetXSet().SetName("X");
  points.GetYSet().SetName("Y");
  for (const CRay* hit : hits) AddPoint(points, hit->hitX, hit->hitY);
  points.lineWidth = 0;
  points.pointType = 8;
  points.pointSize = 5;
  points.pointFillColour = {255, 0, 0};
  // An outline's rim is labelled where it crosses the axes, beside the outline: the range leaves
  // room for those labels inside the frame.
  graph.rangeMargin = aperture.outer > 0.0 || aperture.inner > 0.0 ? kOutlineMargin : 0.05;
  if (aperture.shape == "Cylindrical") {
    AddRectangle(graph, std::fabs(aperture.outer), std::fabs(aperture.halfLength),
                 aperture.axisAngle);
    return;
  }
  if (aperture.outer > 0.0) AddCircle(graph, aperture.outer);
  if (aperture.inner > 0.0) AddCircle(graph, aperture.inner);
}

}  // namespace lumavert::fe
