// Projection and painting of meshes. A view keeps to this handshake: before drawing a mesh whose
// Ortho flag is set (or after changing its own zoom), it calls ProjectMesh; it then draws with
// DrawMesh only when the mesh's screen rectangle is visible.
//
// Screen coordinates are model x, y times the zoom, truncated toward zero; z is the depth, and
// after a depth sort facets are painted from smaller to larger z.
#pragma once

#include "frontend/scene/core/canvas.h"
#include "frontend/scene/core/mesh.h"

namespace lumavert::fe {

// Writes the screen coordinates of every vertex, refreshes the bounds and clears Ortho.
void ProjectMesh(CMesh& mesh, double zoom);

// Paints the enabled facets in drawing order with the tools the mesh's flags select; `selected`
// marks the document's current object, which gets black outlines. Refreshes the mesh's colour and,
// on request (ABCD, Z), its facet planes and depth order.
void DrawMesh(MeshCanvas& canvas, CMesh& mesh, bool selected);

// The frame around a scene's screen bounds: from the top-left corner to the top-right, the
// bottom-right, the bottom-left and back.
void DrawSceneFrame(MeshCanvas& canvas, const CMesh::ScreenRect& bounds, const CanvasPen& pen);

// The colour a shaded facet is painted in; s = −nz is positive for a facet facing the viewer.
// Channels are truncated toward zero and reduced to their low byte.
Rgb ShadedColour(const CMesh& mesh, const CFacet& facet);

}  // namespace lumavert::fe
