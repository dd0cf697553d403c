// Finds texts that a page shows badly: cut off (elided, wider or taller than
// their box, outside a clipping parent or the window) or overlapping another
// text or the logo. Used by the render tests of pages in every language.
#pragma once

#include <QQuickItem>
#include <QRectF>
#include <QStringList>

// One line per problem found among the visible texts under `root`; empty
// when every text shows whole and apart from the others.
QStringList textLayoutProblems(QQuickItem *root);
