// A window for the render and window tests of one settings card: the page's
// background, the card 16 pixels in from the sides at the top of a scrolling
// column, and a snack-bar host over a messenger of its own. The card is
// given as QML text that reads each view model of `models` as
// `window.<name>`; the imports name the card's module. (Its caller links vantoro_test_text_layout.)
#pragma once

#include "shared/widgets/scaffold_messenger.h"
#include "support/render_support.h"
#include "support/snack_bar_recorder.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace render_support {

struct CardWindow {
    SnackBarRecorder snackBars;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;

    CardWindow(const QString &imports, const QString &card, const QMap<QString, QObject *> &models,
               QSize size)
    {
        QString properties;
        QVariantMap initial{{QStringLiteral("messenger"), QVariant::fromValue(&snackBars.messenger)},
                            {QStringLiteral("width"), size.width()},
                            {QStringLiteral("height"), size.height()}};
        for (auto it = models.begin(); it != models.end(); ++it) {
            properties += QStringLiteral("    property QtObject %1\n").arg(it.key());
            initial.insert(it.key(), QVariant::fromValue(it.value()));
        }
        const QString qml = QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
%1

ApplicationWindow {
    id: window
%3    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground
    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 32
        Column {
            id: column
            objectName: "cardColumn"
            x: 16
            y: 16
            width: parent.width - 32
            %2
        }
    }
    SnackBarHost {
        objectName: "snackBarHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)")
                                .arg(imports, card, properties);
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.setInitialProperties(initial);
        engine.loadData(qml.toUtf8());
        if (!engine.rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        }
        // The pointer away from the cards once the window shows, so that no
        // hover shows in a picture.
        if (window && QTest::qWaitForWindowExposed(window)) {
            QTest::mouseMove(window, QPoint(size.width() - 2, size.height() - 2));
        }
    }
};

// Types the text into the item that has the focus, a key per character
// (accented letters included).
inline void typeText(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

// Every text of the window shows whole and apart from the others.
inline void expectTextsWhole(QQuickWindow *window, const QString &what)
{
    ASSERT_TRUE(waitUntilSettled(window));
    const QStringList problems = textLayoutProblems(window->contentItem());
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

// The same for an open dialog: its title, its content and its buttons each
// on their own (the content scrolls beneath the other two).
inline void expectDialogTextsWhole(QQuickWindow *window, QObject *dialog, const QString &what)
{
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntilSettled(window));
    QStringList problems;
    for (const char *part : {"header", "contentItem", "footer"}) {
        problems += textLayoutProblems(dialog->property(part).value<QQuickItem *>());
    }
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace render_support
