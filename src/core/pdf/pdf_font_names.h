// A repair of the writer's output: QPdfWriter embeds subsets of its fonts and
// tags the descriptor's FontName ("QCBAAA+NotoSans-Regular"), but writes the
// font dictionaries' BaseFont without the tag. PDF readers take BaseFont for
// the font's name, and the format requires the tag on both for a subset.
#pragma once

#include <QByteArray>

// The document with every BaseFont that names a tagged subset given the same
// tag, and its cross-reference table moved accordingly. A document in any
// other shape (no table, an entry that does not parse) is returned unchanged.
QByteArray tagSubsetFontNames(const QByteArray &pdf);
