// The decisions of the responsive frame and its bars, for QML (the
// singleton ShellChrome of Vantoro.Widgets): the width at which the frame
// turns wide, the sizes, a user's initials, and how the bottom bar folds its
// destinations into an overflow entry.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ShellChrome : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal wideBreakpoint READ wideBreakpoint CONSTANT)
    Q_PROPERTY(qreal sidebarWidth READ sidebarWidth CONSTANT)
    Q_PROPERTY(qreal topBarHeight READ topBarHeight CONSTANT)
    Q_PROPERTY(qreal bottomBarHeight READ bottomBarHeight CONSTANT)
    Q_PROPERTY(int overflowEntry READ overflowEntry CONSTANT)
    // The height of the bottom navigation bar showing now at the window's
    // foot (0 while none shows): the snack bars stand above it. Set by the
    // bar itself.
    Q_PROPERTY(qreal bottomBarInset READ bottomBarInset WRITE setBottomBarInset NOTIFY bottomBarInsetChanged)

public:
    using QObject::QObject;

    // The frame is wide (sidebar and top bar) when the window is wider than
    // this, strictly; otherwise narrow (app bar and bottom bar).
    static constexpr qreal kWideBreakpoint = 900;
    static constexpr qreal kSidebarWidth = 232;
    static constexpr qreal kTopBarHeight = 64;
    static constexpr qreal kBottomBarHeight = 64;
    // The bottom bar shows at most this many entries without folding.
    static constexpr int kMaxBottomEntries = 5;
    // With overflow: four destinations, then the overflow entry.
    static constexpr int kFoldedEntries = 4;
    // The index that stands for the overflow entry (no destination's).
    static constexpr int kOverflowEntry = -1;

    static qreal wideBreakpoint() { return kWideBreakpoint; }
    static qreal sidebarWidth() { return kSidebarWidth; }
    static qreal topBarHeight() { return kTopBarHeight; }
    static qreal bottomBarHeight() { return kBottomBarHeight; }
    static int overflowEntry() { return kOverflowEntry; }

    qreal bottomBarInset() const { return m_bottomBarInset; }
    void setBottomBarInset(qreal inset)
    {
        if (inset != m_bottomBarInset) {
            m_bottomBarInset = inset;
            emit bottomBarInsetChanged();
        }
    }

    Q_INVOKABLE static bool isWide(qreal windowWidth) { return windowWidth > kWideBreakpoint; }

    // "?" for a blank name; else the first character of each of the first
    // two words, upper-cased.
    Q_INVOKABLE static QString initials(const QString &name);

    // The selected index clamped into 0 .. count - 1 (0 when there are none).
    Q_INVOKABLE static int clampIndex(int index, int count);

    // Whether a bottom bar of this many destinations folds them (6 or more).
    Q_INVOKABLE static bool overflows(int count) { return count > kMaxBottomEntries; }
    // The destinations a bar of `count` shows as entries of their own: all
    // of them without overflow; with overflow, four: the `pinned` ones (a
    // section used all day, kept in reach) and the lowest of the others.
    static QList<int> shownDestinations(int count, const QVariantList &pinned = {});
    // The entries the bar shows: {index, overflow: bool}; the overflow entry
    // has index kOverflowEntry.
    Q_INVOKABLE static QVariantList bottomEntries(int count, const QVariantList &pinned = {});
    // The entry highlighted for a selected index: the destination's own, or
    // the overflow entry when the destination is folded.
    Q_INVOKABLE static int highlightedEntry(int selectedIndex, int count, const QVariantList &pinned = {});
    // Whether choosing this entry opens the overflow sheet rather than
    // selecting a destination.
    Q_INVOKABLE static bool opensOverflowSheet(int entry, int count);
    // The destination indices listed in the overflow sheet.
    Q_INVOKABLE static QVariantList overflowIndices(int count, const QVariantList &pinned = {});

signals:
    void bottomBarInsetChanged();

private:
    qreal m_bottomBarInset = 0;
};
