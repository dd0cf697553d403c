// Preparation of photos and signatures before they are stored and uploaded:
// a photo becomes a JPEG whose longer side is at most 1,024 pixels, a
// signature a PNG of its drawn area on white. Undecodable input is returned
// unchanged.
//
// Decoding and encoding images is heavy work: the asynchronous forms run it
// on a worker thread and resume on the caller's thread; the Now forms are the
// work itself (for that worker, and for code that already runs off the UI
// thread).
#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

// Longest side of a compressed photo, in pixels, and its JPEG quality.
inline constexpr int kPhotoMaxSide = 1024;
inline constexpr int kPhotoJpegQuality = 80;

// Decodes the image (turned upright by its orientation tag), scales it with
// nearest-neighbour sampling so that its longer side is at most 1,024 pixels
// keeping the aspect ratio, draws a transparent image over white, and
// encodes JPEG at quality 80, also when no scaling was needed.
QCoro::Task<QByteArray> compressPhotoBytes(QByteArray bytes);
QByteArray compressPhotoBytesNow(const QByteArray &bytes);

// Decodes the image, trims its fully transparent border (an image without
// transparency keeps its size, as does one with nothing drawn), draws it over
// white and encodes PNG.
QCoro::Task<QByteArray> compressSignatureBytes(QByteArray bytes);
QByteArray compressSignatureBytesNow(const QByteArray &bytes);
