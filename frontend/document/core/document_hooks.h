// DocumentHooks: what the document asks of the GUI, so that the document itself needs no display.
// The application implements them with its dialogs, the clipboard and the main frame's status bar;
// tests script them. Plain OK boxes go through ShowMessageBox (message_box.h).
#pragma once

#include <string>

namespace lumavert::fe {

class CModel3D;
class CObjectList;
class WavelengthModel;

// The choose-object dialog's outcome: the chosen object's name (empty when none was chosen) and
// whether the user moved objects in it, which counts even when the dialog was then closed.
struct ChooseObjectResult {
  std::string name;
  bool orderChanged = false;
};

// The parameter dialog's outcome: accepted with OK, and whether the object's geometry must be
// rebuilt from the edited parameters.
struct EditParametersResult {
  bool accepted = false;
  bool rebuild = false;
};

class DocumentHooks {
 public:
  virtual ~DocumentHooks() = default;
  // The wavelength dialog over `model`, already opened with the value and unit to show, with the
  // explanatory text `prompt`. True on OK, when `model` holds the accepted values.
  virtual bool AskWavelength(WavelengthModel& model, const std::string& prompt) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // The choose-object dialog over `objects`, titled `title`. Without a dialog: nothing chosen.
  virtual ChooseObjectResult ChooseObject(CObjectList& objects, const std::string& title);
  // The parameter dialog on `model` (a copy the caller owns) of the object `objectName`.
  // Without a dialog: not accepted.
  virtual EditParametersResult EditParameters(CModel3D& model, const std::string& objectName,
                                              const std::string& wavelengthLabel,
                                              double wavelengthMm);
  // Puts plain text on the clipboard.
  virtual void CopyToClipboard(const std::string& text) = 0;
  // Shows text in a pane of the main frame's status bar (0: the message pane).
  virtual void SetStatusText(const std::string& text, int pane) = 0;
};

}  // namespace lumavert::fe
