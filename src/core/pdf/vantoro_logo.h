// The product logo chip of documents: the shield mark in vector paths beside
// the product name, as a block of the PDF layout engine.
#pragma once

#include "core/pdf/pdf_layout.h"

// A row as small as its content, vertically centred: the 22 x 22 mark, a gap
// of 6.6 and "Vantoro" in bold white 10.12 pt.
pdf::BlockPtr buildVantoroLogo();
