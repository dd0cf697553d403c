// The text check of the update panel's render test.
#include "panel_text_check.h"

#include <QRectF>

namespace {

// A single walk over the item tree reports each text that is cut off or larger than its box, and
// lists where the visible texts are drawn. The list is then checked against the panel's card and
// pair by pair for overlaps. All rectangles are in scene coordinates, since texts with different
// parents could not be compared otherwise. Small tolerances absorb fractional layout positions.
struct Shown {
    QRectF rect; // where the text is drawn, in scene coordinates
    QString name;
};

bool shownOnScreen(const QQuickItem *item)
{
    // opacity() gives only the item's own value, so a text inside a faded-out parent is found only
    // by walking up through the ancestors.
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() < 0.01) {
            return false;
        }
    }
    return true;
}

QString describe(const QQuickItem *item)
{
    const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                      : item->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name, item->property("text").toString().left(40));
}

// The part of a text item's box that its text covers.
QRectF textRect(const QQuickItem *item)
{
    // The values are read by property name because the class behind Text is not part of Qt's
    // public API. In a box 100 wide, a text 40 wide starts at 60 when right-aligned and at 30 when
    // centred.
    const qreal cw = item->property("contentWidth").toReal();
    const qreal ch = item->property("contentHeight").toReal();
    const int ha = item->property("effectiveHorizontalAlignment").toInt();
    const int va = item->property("verticalAlignment").toInt();
    const qreal x = (ha & Qt::AlignRight)     ? item->width() - cw
                    : (ha & Qt::AlignHCenter) ? (item->width() - cw) / 2
                                              : 0;
    const qreal y = (va & Qt::AlignBottom)    ? item->height() - ch
                    : (va & Qt::AlignVCenter) ? (item->height() - ch) / 2
                                              : 0;
    return QRectF(x, y, cw, ch);
}

void collect(QQuickItem *item, QList<Shown> &shown, QStringList &problems)
{
    for (QQuickItem *child : item->childItems()) {
        collect(child, shown, problems);
    }
    // inherits() also accepts derived classes, so a Label from Qt Quick Controls counts as a text
    // too.
    if (!item->inherits("QQuickText") || item->property("text").toString().isEmpty() ||
        !shownOnScreen(item)) {
        return;
    }
    const QString name = describe(item);
    if (item->property("truncated").toBool()) {
        problems.append(name + QStringLiteral(" is cut off"));
    }
    const QRectF local = textRect(item);
    if (local.width() > item->width() + 1) {
        problems.append(name + QStringLiteral(" is wider than its box"));
    }
    if (local.height() > item->height() + 1) {
        problems.append(name + QStringLiteral(" is taller than its box"));
    }
    QRectF rect = item->mapRectToScene(local);
    // Text that scrolls shows only inside its scrolling area.
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        // Without this cut, long notes in a scrolling area would count as running out of the
        // panel. Only the nearest scrolling ancestor is applied.
        if (a->inherits("QQuickFlickable")) {
            rect = rect.intersected(a->mapRectToScene(QRectF(0, 0, a->width(), a->height())));
            break;
        }
    }
    shown.append({rect, name});
}

} // namespace

QStringList panelTextProblems(QQuickItem *panel)
{
    QStringList problems;
    QList<Shown> shown;
    collect(panel, shown, problems);
    const QRectF card = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    for (const Shown &s : shown) {
        if (!card.contains(s.rect.adjusted(1, 1, -1, -1))) {
            problems.append(s.name + QStringLiteral(" runs out of the panel"));
        }
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            // Each box shrinks by half a pixel per side, so neighbours that merely touch are not
            // reported.
            if (shown[i]
                    .rect.adjusted(0.5, 0.5, -0.5, -0.5)
                    .intersects(shown[j].rect.adjusted(0.5, 0.5, -0.5, -0.5))) {
                problems.append(shown[i].name + QStringLiteral(" overlaps ") + shown[j].name);
            }
        }
    }
    return problems;
}
