// The print and print preview commands of a view, and whether a user is there to answer a dialog.
#pragma once

#include <QPageLayout>
#include <QWidget>
#include <functional>
#include <optional>

class QPrinter;

namespace lumavert::fe {

// The offscreen platform has no user to answer a dialog: there the dialogs answer Cancel, so that
// a view's own File Open on its first draw cannot wait for ever.
bool NoUserToAsk();

// The printer of the whole front end: Print Setup chooses its page, and Print and Print Preview
// start from it, so that what was set up is what prints.
QPrinter& SharedPrinter();

// Print (the print dialog, then `print` on its printer) or Print Preview.
void RunPrintCommand(QWidget* parent, bool preview, const std::function<void(QPrinter&)>& print);

// Print Setup: the page setup dialog on the shared printer; the front end's own (CPageSetupDlg)
// when the printer is none of the system's (no printer installed: PDF files).
void RunPrintSetup(QWidget* parent);
// Whether `printer` is a printer of the system rather than a writer of PDF files.
bool UsesSystemPrinter(const QPrinter& printer);

// The page that Print Setup chose (size, orientation, margins); none until the user confirmed
// the dialog once, so that a printer keeps its own default page until then.
std::optional<QPageLayout>& ChosenPrintPage();

// Gives a view's own printer the page that Print Setup chose; its resolution stays its own.
void ApplyPrintSetup(QPrinter& printer);

}  // namespace lumavert::fe
