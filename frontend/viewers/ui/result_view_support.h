// What the result views share: the document's folder for their dialogs, a save dialog, the print
// and preview commands (print_command.h), and the file commands they disable.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/print_command.h"

namespace lumavert::fe {

class CDocument;

// The folder of the document's file; the home folder for an untitled document.
QString ResultViewFolder(const CDocument* document);

// A save dialog that asks before replacing a file; empty when cancelled.
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& suffix, const QString& folder);

// The bit count of the pictures that "Save picture" and "Save as BMP" write: the screen's colour
// depth (24 or 32).
int ScreenBitCount();

// New, Close, Save, Save As and Wavelength: a result view shows a document's files, and the
// document's own file commands wait for another view.
inline constexpr std::array<int, 5> kResultViewDisabledCommands = {
    kIdFileNew, kIdFileClose, kIdFileSave, kIdFileSaveAs, kIdWavelength};

}  // namespace lumavert::fe
