// The view models of a shell's section pages: the one a section's mount
// makes belongs to the program, not to the QML engine, and it goes together
// with the page made with it, when the next section replaces that page.
#pragma once

class QObject;

// The view model, now owned by C++ (none stays none).
QObject *sectionPageViewModel(QObject *viewModel);
// Gives the view model to the page made with it; without a page (it could
// not be made) the view model goes at once.
void handOverSectionViewModel(QObject *viewModel, QObject *page);
