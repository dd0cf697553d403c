// Finds texts that a page shows badly: cut off (elided, wider or taller than
// their box, outside a clipping parent or the window), elided to a stump
// (fewer than eight characters shown), broken across lines inside a word, shrunk below their
// font size to fit, or overlapping another text or the logo. Used by the render tests of pages in every
// language.
#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QStringList>

// One line per problem found among the visible texts under `root`; empty
// when every text shows whole and apart from the others.
QStringList textLayoutProblems(QQuickItem *root);
// Whether the lines of `shown` (line feeds between them) give `text` in
// whole words, in order: each word whole, or cut with an ellipsis where it
// ends its line; after a cut the rest may be left out. False for a line
// broken inside a word or a word that is not the text's.
bool showsInWholeWords(const QString &shown, const QString &text);
// Waits until the window's page is still: no animation of its QML running
// (a Behavior's included) and no layout waiting to be polished. The check
// above looks at the end state, not at a label half-way through its move.
// False when the page still moved after `timeoutMs`.
bool waitUntilSettled(QQuickWindow *window, int timeoutMs = 5000);
