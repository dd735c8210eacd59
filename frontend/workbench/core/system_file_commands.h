// The system view's .sys file commands, without the view: reading a system file into the view's
// surfaces, writing them to one, and the question asked before the view's window closes. The
// system model is the bound GEOP object's model; an unbound view reads and writes through a
// temporary object built from a copy of the document library's "GeoSys" model, and stays unbound.
//
// Reading into a bound view changes the document's GEOP object only when the view writes its
// surfaces back; the view is marked modified, so that this happens and the document asks to be
// saved. Boxes go through ShowMessageBox, log lines through the geometry log.
#pragma once

#include <optional>
#include <string>

namespace lumavert::fe {

class CModel3D;
class GeoSystemSync;

enum class SystemFileLoad {
  kLoaded,         // the surfaces are those of the file; the system file is its path
  kUnreadable,     // the box named the file; nothing changed
  kNoSystemModel,  // unbound without a "GeoSys" model: logged; nothing changed
  kNotASystem,     // lines of the layout, but no surface or values the system refuses: the box
                   // named the file; nothing changed
};

// Reads the file at `path` into the system model and rebuilds the surfaces from it. The caller
// repositions and redraws the view and refreshes its title.
SystemFileLoad LoadSystemFile(GeoSystemSync& sync, const std::string& path,
                              const CModel3D* geoSysModel);

// Writes the surfaces to `path`: 1 when written (the system file becomes the path), 0 when no
// system model could be had (logged) or the file could not be created (the box "Can't create
// file " with the path); the view is then unchanged.
int SaveSystemFile(GeoSystemSync& sync, const std::string& path, const CModel3D* geoSysModel);

// "Save changes to *.sys file " + the system file + " ?" for an unbound view with changes, or
// "Save changes to a new *.sys file ?" while it has no file (Yes then asks for one); none
// otherwise (a bound view's surfaces go to the document, which asks for itself).
std::optional<std::string> SaveChangesQuestion(const GeoSystemSync& sync);

}  // namespace lumavert::fe
