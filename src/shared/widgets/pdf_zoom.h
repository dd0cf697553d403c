// The zoom of the PDF page view (PdfPagesView), for QML (the singleton
// PdfZoom of Vantoro.Widgets): its range, what a double tap does, and where
// the view scrolls so that the point under the fingers stays put.
#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

class PdfZoom : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal minimum READ minimum CONSTANT)
    Q_PROPERTY(qreal maximum READ maximum CONSTANT)

public:
    using QObject::QObject;

    // The page at the view's width, up to three times that: the pages are
    // drawn 1,100 pixels wide, which a phone's page reaches at about 3.
    static constexpr qreal kMinimum = 1;
    static constexpr qreal kMaximum = 3;
    // A double tap on the page at its width zooms in this far; on a zoomed
    // page it goes back to the width.
    static constexpr qreal kDoubleTap = 2.5;

    static qreal minimum() { return kMinimum; }
    static qreal maximum() { return kMaximum; }

    Q_INVOKABLE static qreal clamp(qreal zoom);
    Q_INVOKABLE static qreal afterDoubleTap(qreal zoom);
    // The content position after a change of zoom from `from` to `to` that
    // keeps the content point under `viewPoint` (in the view) where it is;
    // clamped at 0 (the content's far edges are the view's to clamp).
    Q_INVOKABLE static QPointF keepPoint(QPointF contentPosition, QPointF viewPoint, qreal from, qreal to);
};
