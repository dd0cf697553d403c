// Decoding the images of a document (logos, signatures, badges) from their
// stored bytes: bounded in memory, and reduced on decoding to what print
// needs, about 300 dots per inch of the largest box the image is drawn in.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>

// The largest decoded image, in megabytes of pixels: a 6,000 x 6,000 logo
// still decodes, a pixel bomb does not.
inline constexpr int kDocumentImageAllocationMb = 256;

// The image, or a null image when the bytes are no image the program can
// decode. `largestBox` is in points; the image is turned upright by its
// orientation tag and never scaled up.
QImage decodeDocumentImage(const QByteArray &bytes, const QSizeF &largestBox);
