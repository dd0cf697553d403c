// The window in which one card of the branding group is driven and
// rendered: the card alone in a scrolling settings column (16 from the
// edges, at most 760 wide), with the snack-bar host of the application's
// messenger above it.
#pragma once

#include "branding_world.h"

#include "support/render_support.h"
#include "support/text_layout_check.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/qtestkeyboard.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

class BrandingCardWindow {
public:
    // The values index the array of QML snippets in the constructor, so both must keep the same
    // order.
    enum class Card { branding, certifications };

    // The view model and the world are borrowed and must outlive this object, since the QML holds
    // on to the view model and to the world's messenger. If the QML does not load, window stays
    // null.
    BrandingCardWindow(BrandingWorld &world, Card card, QSize size, QObject *viewModel)
        : m_engine(std::make_unique<QQmlApplicationEngine>())
    {
        static const char *const cards[] = {
            "BrandingSection { id: card; width: column.width; viewModel: window.viewModel }",
            "CertificationsSection { id: card; width: column.width; viewModel: window.viewModel }",
        };
        // The column is 760 wide at most and centred, but never closer than 16 to the left edge. A
        // window of 1000 gives a width of 760 at x = 120; one of 400 gives 368 at x = 16. The
        // snippet put in for %1 must name its item "card", because the column takes its height
        // from it.
        const QString qml = QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

ApplicationWindow {
    id: window
    required property QtObject viewModel
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground
    Flickable {
        objectName: "settingsColumn"
        anchors.fill: parent
        contentHeight: column.height + 32
        Item {
            id: column
            x: Math.max(16, (window.width - width) / 2)
            y: 16
            width: Math.min(760, window.width - 32)
            height: card.height
            %1
        }
    }
    SnackBarHost {
        anchors.fill: parent
        messenger: window.messenger
    }
}
)")
                                .arg(QString::fromLatin1(cards[static_cast<int>(card)]));
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        // The two required properties must have values when the root object is created, so this
        // has to come before loadData().
        m_engine->setInitialProperties({
            {QStringLiteral("viewModel"), QVariant::fromValue(viewModel)},
            {QStringLiteral("messenger"), QVariant::fromValue(&world.messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        m_engine->loadData(qml.toUtf8());
        if (!m_engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        }
    }
    // The engine owns the window it has loaded, so resetting it destroys the window too, and the
    // pointer in window must not be used after that.
    ~BrandingCardWindow()
    {
        // The window goes before the view model it shows.
        m_engine.reset();
    }

    QQuickItem *find(const QString &name) const { return render_support::findItem(window, name); }
    bool shows(const QString &name) const { return render_support::shows(window, name); }
    QString textOf(const QString &name) const { return render_support::textOf(window, name); }
    void click(const QString &name) const { render_support::click(window, name); }
    // The text goes in key by key, so that the field handles it as real input. It has to be
    // Latin-1: toLatin1() yields 0 for any other character. A failed assertion leaves only this
    // function, not the calling test.
    void type(const QString &field, const QString &text) const
    {
        QQuickItem *item = render_support::waitUntilShown(window, field);
        ASSERT_TRUE(item) << field.toStdString();
        item->forceActiveFocus();
        // Typing adds to what the field holds, so the old text is removed first.
        item->setProperty("text", QString());
        for (const QChar c : text) {
            QTest::keyClick(window, c.toLatin1());
        }
    }
    // The texts under the item are whole and apart, except those named
    // `elidedBy` (a badge's title is one line, cut with an ellipsis).
    void expectTextsFit(const QString &name = QString(), const QString &elidedBy = QString()) const
    {
        // Positions and sizes are measured only once the window has settled; before that, a layout
        // still in motion could be reported as a problem.
        ASSERT_TRUE(waitUntilSettled(window));
        QQuickItem *root = name.isEmpty() ? window->contentItem() : find(name);
        ASSERT_TRUE(root) << name.toStdString();
        QStringList problems = textLayoutProblems(root);
        if (!elidedBy.isEmpty()) {
            // Both ends of the message must match, so an item named here is excused for being cut
            // off and for nothing else; an overlap of the same item is still reported.
            problems.removeIf([&](const QString &problem) {
                return problem.startsWith(elidedBy + QStringLiteral(" \"")) &&
                       problem.endsWith(QStringLiteral("is cut off (elided or truncated)"));
            });
        }
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }

    // Owned by m_engine and not by the caller.
    QQuickWindow *window = nullptr;

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
