// The text layout check.
#include "support/text_layout_check.h"

#include <QFontMetricsF>
#include <QQuickWindow>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QtQuickTest/quicktest.h>

#include <algorithm>

namespace {

struct Shown {
    QQuickItem *item;
    QRectF rect; // where its text (or picture) is drawn, in scene coordinates
    QString name;
};

bool inherits(const QQuickItem *item, const char *className)
{
    return item->inherits(className);
}

QString describe(const QQuickItem *item)
{
    const QString text = item->property("text").toString();
    const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                      : item->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name, text.left(40));
}

bool effectivelyVisible(const QQuickItem *item)
{
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() < 0.01 || (i->clip() && (i->width() < 1 || i->height() < 1))) {
            return false;
        }
    }
    return true;
}

// The part of a QQuickText's box that its text covers.
QRectF textRect(const QQuickItem *item)
{
    const qreal w = item->width();
    const qreal h = item->height();
    const qreal cw = item->property("contentWidth").toReal();
    const qreal ch = item->property("contentHeight").toReal();
    const int ha = item->property("effectiveHorizontalAlignment").isValid()
                       ? item->property("effectiveHorizontalAlignment").toInt()
                       : item->property("horizontalAlignment").toInt();
    const int va = item->property("verticalAlignment").toInt();
    const qreal x = (ha & Qt::AlignRight) ? w - cw : (ha & Qt::AlignHCenter) ? (w - cw) / 2 : 0;
    const qreal y = (va & Qt::AlignBottom) ? h - ch : (va & Qt::AlignVCenter) ? (h - ch) / 2 : 0;
    return QRectF(x, y, cw, ch);
}

// The part of a text input's box that its text covers (inside its padding).
QRectF inputRect(const QQuickItem *item)
{
    const qreal left = item->property("leftPadding").toReal();
    const qreal top = item->property("topPadding").toReal();
    const qreal right = item->property("rightPadding").toReal();
    const qreal available = item->width() - left - right;
    return QRectF(left, top, std::min(item->property("contentWidth").toReal(), available),
                  item->property("contentHeight").toReal());
}

// The text a QQuickText lays out, without markup, with its line breaks as
// the text layout reads them.
QString plainText(const QQuickItem *item)
{
    QString text = item->property("text").toString();
    const int format =
        item->property("textFormat").toInt(); // PlainText 0, RichText 1, AutoText 2, StyledText 4
    if (format != Qt::PlainText && (format != Qt::AutoText || Qt::mightBeRichText(text))) {
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    }
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// The width a text's lines may take: its box less its padding.
qreal availableWidth(const QQuickItem *item)
{
    return item->width() - item->property("leftPadding").toReal() - item->property("rightPadding").toReal();
}

// The lines of `text` set in `font` and wrapped as the item wraps at `width`:
// the index where each line starts; an empty list when nothing wraps.
QList<int> lineStarts(const QString &text, const QFont &font, int wrapMode, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(static_cast<QTextOption::WrapMode>(wrapMode)); // QQuickText's values are QTextOption's
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.append(line.textStart());
    }
    layout.endLayout();
    return starts;
}

bool inWord(QChar c)
{
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

// Whether a wrapped text breaks a line between two letters of one word
// ("Sicherheitsdatenblätte" / "r"), which a reader takes for two words.
bool breaksInsideAWord(const QQuickItem *item, const QString &text)
{
    const int wrapMode = item->property("wrapMode").toInt();
    if (wrapMode == QTextOption::NoWrap || item->property("lineCount").toInt() < 2) {
        return false;
    }
    const QList<int> starts =
        lineStarts(text, item->property("font").value<QFont>(), wrapMode, availableWidth(item));
    return std::any_of(starts.begin(), starts.end(), [&](int start) {
        return start > 0 && start < text.size() && inWord(text.at(start - 1)) && inWord(text.at(start)) &&
               text.at(start - 1) != QChar(0x00AD);
    });
}

// Whether a text that shrinks its font to fit (fontSizeMode) is set smaller
// than its font: at its own size it would not fit its box.
bool shrunkToFit(const QQuickItem *item, const QString &text)
{
    if (item->property("fontSizeMode").toInt() == 0) { // Text.FixedSize
        return false;
    }
    const QFont font = item->property("font").value<QFont>();
    const qreal width = availableWidth(item);
    const int wrapMode = item->property("wrapMode").toInt();
    const int maximumLines = item->property("maximumLineCount").toInt();
    const QFontMetricsF metrics(font);
    if (wrapMode == QTextOption::NoWrap) {
        return metrics.horizontalAdvance(text) > width + 0.5;
    }
    const qsizetype lines = lineStarts(text, font, wrapMode, width).size();
    const qreal lineHeight = metrics.height() * std::max<qreal>(item->property("lineHeight").toReal(), 0.1);
    const qreal height =
        item->height() - item->property("topPadding").toReal() - item->property("bottomPadding").toReal();
    return (maximumLines > 0 && lines > maximumLines) || lines * lineHeight > height + 1;
}

// Whether an elided one-line text keeps too little of itself to be read:
// fewer than its first eight characters before the ellipsis ("09:0…" or
// "09:00 …" of "09:00 Hotel Miramare").
bool elidedToNothing(const QQuickItem *item, const QString &text)
{
    if (!item->property("truncated").toBool() || item->property("elide").toInt() != Qt::ElideRight ||
        item->property("lineCount").toInt() > 1) {
        return false;
    }
    constexpr qsizetype kReadable = 8;
    const QString firstLine = text.section(QChar::LineSeparator, 0, 0);
    const QFontMetricsF metrics(item->property("font").value<QFont>());
    const QString shown = metrics.elidedText(firstLine, Qt::ElideRight, availableWidth(item));
    const qsizetype kept = shown.left(shown.indexOf(QChar(0x2026))).trimmed().size();
    return kept < std::min(kReadable, firstLine.trimmed().size());
}

void collect(QQuickItem *item, QList<Shown> &shown, QStringList &problems)
{
    for (QQuickItem *child : item->childItems()) {
        collect(child, shown, problems);
    }
    if (!effectivelyVisible(item)) {
        return;
    }
    QRectF local;
    if (inherits(item, "QQuickText")) {
        if (item->property("text").toString().isEmpty()) {
            return;
        }
        const QString text = plainText(item);
        if (item->property("truncated").toBool()) {
            problems.append(describe(item) + QStringLiteral(" is cut off (elided or truncated)"));
        }
        if (elidedToNothing(item, text)) {
            problems.append(describe(item) + QStringLiteral(" is elided to a stump"));
        }
        if (breaksInsideAWord(item, text)) {
            problems.append(describe(item) + QStringLiteral(" breaks a line inside a word"));
        }
        if (shrunkToFit(item, text)) {
            problems.append(describe(item) + QStringLiteral(" is shrunk to fit its box"));
        }
        local = textRect(item);
        if (local.width() > item->width() + 1) {
            problems.append(describe(item) + QStringLiteral(" is wider than its box"));
        }
        if (local.height() > item->height() + 1) {
            problems.append(describe(item) + QStringLiteral(" is taller than its box"));
        }
    } else if (inherits(item, "QQuickTextInput")) {
        if (item->property("displayText").toString().isEmpty()) {
            return;
        }
        local = inputRect(item);
    } else if (inherits(item, "VantoroLogoWidget")) {
        local = QRectF(0, 0, item->width(), item->height());
    } else {
        return;
    }
    shown.append({item, item->mapRectToScene(local), describe(item)});
}

// Whether an animation under `window` runs. A Behavior's animation reports
// the runs the Behavior starts through its own `running`.
bool animating(const QQuickWindow *window)
{
    const QList<QObject *> objects = window->findChildren<QObject *>();
    return std::any_of(objects.begin(), objects.end(), [](const QObject *object) {
        return object->inherits("QQuickAbstractAnimation") && object->property("running").toBool();
    });
}

} // namespace

QStringList textLayoutProblems(QQuickItem *root)
{
    QStringList problems;
    QList<Shown> shown;
    collect(root, shown, problems);

    const QRectF window = root->window() ? QRectF(QPointF(0, 0), root->window()->size()) : QRectF();
    for (const Shown &s : shown) {
        const QRectF slack = s.rect.adjusted(1, 1, -1, -1);
        bool scrolls = false;
        for (QQuickItem *ancestor = s.item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
            if (ancestor->inherits("QQuickFlickable")) {
                scrolls = true; // reached by scrolling; its own clip is not a cut
                break;
            }
            if (ancestor->clip()) {
                const QRectF clipRect =
                    ancestor->mapRectToScene(QRectF(0, 0, ancestor->width(), ancestor->height()));
                if (!clipRect.contains(slack)) {
                    problems.append(s.name + QStringLiteral(" is cut by a clipping parent"));
                    break;
                }
            }
        }
        if (!scrolls && window.isValid() && !window.contains(slack)) {
            problems.append(s.name + QStringLiteral(" runs out of the window"));
        }
    }
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            // Half a pixel of slack for antialiased edges that touch.
            const QRectF a = shown[i].rect.adjusted(0.5, 0.5, -0.5, -0.5);
            const QRectF b = shown[j].rect.adjusted(0.5, 0.5, -0.5, -0.5);
            if (a.intersects(b)) {
                problems.append(shown[i].name + QStringLiteral(" overlaps ") + shown[j].name);
            }
        }
    }
    return problems;
}

bool showsInWholeWords(const QString &shown, const QString &text)
{
    const QChar ellipsis(0x2026);
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qsizetype next = 0;
    bool cut = false;
    for (const QString &line : shown.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            cut = parts[i].endsWith(ellipsis);
            const bool whole = cut ? i + 1 == parts.size() && next < words.size() &&
                                         !parts[i].chopped(1).isEmpty() &&
                                         words[next].startsWith(parts[i].chopped(1))
                                   : next < words.size() && parts[i] == words[next];
            if (!whole) {
                return false;
            }
            ++next;
        }
    }
    return next == words.size() || cut;
}

bool waitUntilSettled(QQuickWindow *window, int timeoutMs)
{
    return QTest::qWaitFor([window] { return !animating(window) && !QQuickTest::qIsPolishScheduled(window); },
                           timeoutMs);
}
