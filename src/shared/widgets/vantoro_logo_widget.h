// The product's logo: the shield mark (ShieldTargetPainter) with the
// wordmark "Vantoro" beside it or under it, drawn at any size. In QML it is
// the item VantoroLogoWidget of Vantoro.Widgets, shrink-wrapped to its
// content; C++ renders the same picture into a QImage (reports, splash).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// Where the parts of the logo go for one size and layout.
struct VantoroLogoLayout {
    QRectF mark;        // size × size
    QRectF wordmark;    // the text's box: its advance width × font size (line height 1.0)
    QSizeF total;       // the shrink-wrapped size
    QFont font;         // the wordmark's font at this size
    qreal baseline = 0; // of the wordmark, from the top of the whole logo
};

class VantoroLogoWidget : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Side of the square mark in logical pixels; the wordmark and the gap
    // scale with it.
    Q_PROPERTY(qreal size READ logoSize WRITE setLogoSize NOTIFY changed)
    // True: the wordmark under the mark; false: beside it.
    Q_PROPERTY(bool stacked READ stacked WRITE setStacked NOTIFY changed)
    // The wordmark's colour; dark navy when not set.
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor RESET resetTextColor NOTIFY changed)

public:
    static constexpr QRgb kDefaultTextColor = 0xFF102347;
    static inline const QString kWordmark = QStringLiteral("Vantoro");

    explicit VantoroLogoWidget(QQuickItem *parent = nullptr);

    qreal logoSize() const { return m_size; }
    void setLogoSize(qreal size);
    bool stacked() const { return m_stacked; }
    void setStacked(bool stacked);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    void resetTextColor() { setTextColor(QColor::fromRgba(kDefaultTextColor)); }

    void paint(QPainter *painter) override;

    static VantoroLogoLayout layout(qreal size, bool stacked);
    // Paints the whole logo with its top-left corner at the painter's origin.
    static void paint(QPainter &painter, qreal size, bool stacked, const QColor &textColor);
    // The logo on a transparent image of its shrink-wrapped size times the
    // device pixel ratio.
    static QImage render(qreal size, bool stacked,
                         const QColor &textColor = QColor::fromRgba(kDefaultTextColor),
                         qreal devicePixelRatio = 1);
    // The mark alone on a transparent square image.
    static QImage renderMark(qreal size, qreal devicePixelRatio = 1);

signals:
    void changed();

private:
    void relayout();

    qreal m_size = 60;
    bool m_stacked = true;
    QColor m_textColor = QColor::fromRgba(kDefaultTextColor);
};
