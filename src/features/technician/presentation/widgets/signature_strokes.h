// The strokes of a handwritten signature and their two pictures: drawn on
// the pad (smoothed through the midpoints of successive points) and exported
// as a PNG of the strokes' bounding box at 1:1 scale on a transparent
// background. The pen is fixed: 2.6 logical pixels wide, dark navy.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

using SignatureStroke = QList<QPointF>;

inline constexpr qreal kSignaturePenWidth = 2.6;
inline constexpr QRgb kSignaturePenColor = 0xFF102347;

// Draws the strokes with the pen, shifted by `offset`. A stroke of one point
// is a dot.
void paintSignatureStrokes(QPainter &painter, const QList<SignatureStroke> &strokes, QPointF offset = {});

// The size of the exported picture: the whole part of (largest x − smallest
// x + twice the pen width) by the same of y; empty without points.
QSize signatureExportSize(const QList<SignatureStroke> &strokes);

// The strokes as PNG bytes over their bounding box widened by the pen width
// on every side; empty without points.
QByteArray exportSignaturePng(const QList<SignatureStroke> &strokes);

// The image bytes of a stored signature value: a "data:" address (the base64
// after its first ",") or the path of a local file; none when the value
// gives no bytes (no comma, bad base64, a file that is gone).
std::optional<QByteArray> _decodeSavedSignature(const QString &value);
