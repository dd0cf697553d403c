// The view models of a shell's section pages: the one a section's mount
// makes belongs to the program, not to the QML engine; it goes together with
// the page made with it (handOverViewModel, shared/widgets), when the next
// section replaces that page.
#pragma once

class QObject;

// The view model, now owned by C++ (none stays none).
QObject *sectionPageViewModel(QObject *viewModel);
