// What the main frame asks of the geometric-optical system view, which implements this interface
// beside CView. A view kind without it (the placeholder) is only opened and activated.
#pragma once

#include "frontend/base/core/settings_dialog_fields.h"

namespace lumavert::fe {

class CMesh;

class GeoSysViewHooks {
 public:
  virtual ~GeoSysViewHooks() = default;
  // The application's GeoSys settings, handed to a view the GeoSys command has just made.
  virtual void ApplySettings(const GeoSysSettingsFields& fields) = 0;
  // The document's current object when its model is the system's (key GEOP, subkey NSYS).
  virtual void SetGeoSysObject(CMesh* object) = 0;
  // The document object whose system the view shows; none for a stand-alone view.
  virtual const CMesh* GetGeoSysObject() const = 0;
  // Builds the drawing again.
  virtual void Reposition() = 0;
  // Enables the surface panel's buttons of the view's surface models.
  virtual void RefreshSurfacePanel() = 0;
};

}  // namespace lumavert::fe
