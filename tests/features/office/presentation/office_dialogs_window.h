// The window over which the client dialogs are opened in the Qt Quick and
// render tests: an empty page (the calling view) with the snack-bar host of
// the application's messenger, as the routed application has it.
#pragma once

#include "office_dialogs_world.h"

#include "core/diagnostics/uncaught_errors.h"
#include "features/office/presentation/widgets/office_dialogs.h"
#include "shared/widgets/scaffold_messenger.h"
#include "support/render_support.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

inline const char *const kOfficeDialogsWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

ApplicationWindow {
    id: window
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground

    Item {
        objectName: "host"
        anchors.fill: parent
    }
    SnackBarHost {
        objectName: "snackBarHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// Opens one window and shows dialogs over it one after another. A show function clears the closed
// flag, starts the dialog as a detached task and returns once its button is visible; the flag
// turns true when that task ends. A test therefore waits for closed before it opens the next
// dialog. The world passed in must outlive the view, because the running dialogs use its container
// and localizer.
struct OfficeDialogsView {
    ScaffoldMessenger messenger;
    // Held by pointer so that the destructor can end the engine at a chosen moment, before the
    // members are destroyed.
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
    // Stays null when the window could not be created, so tests check it before using the view.
    QQuickWindow *window = nullptr;
    // The item handed to the dialogs as the place they are opened from.
    QQuickItem *host = nullptr;
    // Set once the dialog opened last has closed.
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);

    explicit OfficeDialogsView(QSize size)
    {
        // Attached before the window is loaded, so code that looks up the application's messenger
        // finds this one from the start.
        appScaffoldMessengerKey().attach(&messenger);
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Must come before loadData. The messenger is a required property of the window, which
        // cannot be created without it, and width and height give the window its size from its
        // first frame.
        engine->setInitialProperties({
            {QStringLiteral("messenger"), QVariant::fromValue(&messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kOfficeDialogsWindow);
        // A failed load leaves no root object. Both pointers then stay null instead of the first
        // entry of an empty list being read.
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
            host = render_support::findItem(window, QStringLiteral("host"));
        }
    }
    ~OfficeDialogsView()
    {
        // The window and its items refer to the messenger, so they go first. The key is cleared
        // next, while the messenger member still exists, and so never points to a destroyed one.
        engine.reset();
        appScaffoldMessengerKey().attach(nullptr);
    }

    // Without a client the form is for a new one; with a client it edits that client.
    void showClientForm(OfficeDialogsWorld &world, std::optional<Client> existing = std::nullopt)
    {
        *closed = false;
        // The task ends when the dialog closes. Awaiting it here would keep the test from ever
        // clicking in the dialog, so it runs detached.
        UncaughtErrors::runDetached(markClosed(
            showClientFormDialog(host, *world.container, world.localizer, std::move(existing)), closed));
        waitForDialog(QStringLiteral("clientFormSave"));
    }
    void showStations(OfficeDialogsWorld &world, Client client)
    {
        *closed = false;
        UncaughtErrors::runDetached(markClosed(
            showContractStationsDialog(host, *world.container, world.localizer, std::move(client)), closed));
        waitForDialog(QStringLiteral("stationsClose"));
    }
    // Gives an empty text when the host is not found.
    QString snackBarText() const
    {
        QQuickItem *snackBars = render_support::findItem(window, QStringLiteral("snackBarHost"));
        return snackBars ? snackBars->property("currentText").toString() : QString();
    }

private:
    // Static and with its own share of the flag, so it needs nothing of the view should the dialog
    // end late.
    static QCoro::Task<> markClosed(QCoro::Task<> dialog, std::shared_ptr<bool> closed)
    {
        // If the dialog throws, the exception leaves here and the flag stays false, so a failed
        // dialog does not count as closed.
        co_await std::move(dialog);
        *closed = true;
    }
    // Waits until the dialog stands open (its opening transition done).
    void waitForDialog(const QString &button)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QQuickItem *item = render_support::findItem(window, button);
                // The opacity read is the button's own; a fade on one of its parents does not show
                // in it. The pause after the wait covers that.
                return item && item->isVisible() && item->window() && item->opacity() > 0.99;
            },
            5000));
        QTest::qWait(300);
    }
};
