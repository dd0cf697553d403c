// The window in which the office's screens are driven and rendered: the
// office shell of a world, with its router controller for sign-out, and
// helpers that reach the calendar, its dialogs and their buttons, drag a
// chip and wait for what the database shows.
#pragma once

#include "office_screen_world.h"

#include "app/app_pages.h"
#include "core/router/router_controller.h"
#include "features/office/presentation/screens/calendar_view_model.h"
#include "features/office/presentation/screens/office_sections.h"
#include "features/office/presentation/screens/office_shell_view_model.h"

#include "support/render_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QPointer>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

inline const char *const kOfficeScreensWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Router
import Vantoro.Office

ApplicationWindow {
    id: window
    required property OfficeShellViewModel shellModel
    required property RouterController controller
    visible: true
    color: AppTheme.pageBackground

    OfficeShellScreen {
        anchors.fill: parent
        viewModel: window.shellModel
        controller: window.controller
    }
}
)";

struct OfficeScreensView {
    std::unique_ptr<RouterController> router;
    std::unique_ptr<OfficeShellViewModel> shell;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    // The shell opens on `start` (the calendar unless the test names another).
    OfficeScreensView(OfficeScreenWorld &world, QSize size, OfficeScreenId start = OfficeScreenId::calendario)
        : router(std::make_unique<RouterController>(*world.container, world.localizer)),
          shell(std::make_unique<OfficeShellViewModel>(*world.container, world.localizer,
                                                       officeSectionMounts())),
          engine(std::make_unique<QQmlApplicationEngine>())
    {
        world.container->notifier(officeShellTabIndexProvider).setState(officeScreenIndexOf(start).value_or(0));
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({
            {QStringLiteral("shellModel"), QVariant::fromValue(shell.get())},
            {QStringLiteral("controller"), QVariant::fromValue(router.get())},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kOfficeScreensWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    ~OfficeScreensView()
    {
        // The window goes before the models it shows.
        engine.reset();
    }

    CalendarViewModel *calendar() const
    {
        QQuickItem *screen = render_support::findItem(window, QStringLiteral("calendarScreen"));
        return screen ? screen->property("viewModel").value<CalendarViewModel *>() : nullptr;
    }
    // A dialog (a popup, not an item) by its object name, once it is open.
    QObject *openDialog(const QString &name) const
    {
        QObject *found = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
                for (QObject *candidate : window->findChildren<QObject *>(name)) {
                    if (candidate->property("opened").toBool()) {
                        found = candidate;
                        return true;
                    }
                }
                return false;
            },
            5000);
        EXPECT_TRUE(opened) << name.toStdString();
        return found;
    }
    // Whether the dialog closed and went (the calendar drops closed dialogs).
    // It closes once its write has ended, which on a loaded machine can take
    // seconds (a deletion also tries the cloud first).
    static bool waitClosed(QObject *dialog)
    {
        const QPointer<QObject> watched(dialog);
        return QTest::qWaitFor([&] { return !watched; }, 15000);
    }
    // The day cells show once the month's list is there.
    bool waitForCell(const QString &day) const
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *cell = render_support::findItem(window, QStringLiteral("dayCell:") + day);
                return cell && cell->isVisible();
            },
            5000);
    }
    QQuickItem *cell(const QString &day) const
    {
        return render_support::item(window, QStringLiteral("dayCell:") + day);
    }
    // The first chip of a day's cell.
    QQuickItem *chip(const QString &day) const
    {
        QQuickItem *area = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (area = render_support::findItem(cell(day), QStringLiteral("eventChipArea"))); }, 5000))
            << day.toStdString();
        return area;
    }
    // Presses the chip and moves the pointer to the middle of the target in
    // steps, leaving the button down (release() ends the drag).
    void dragOver(QQuickItem *chip, QQuickItem *target) const
    {
        const QPoint from = chip->mapToScene(QPointF(chip->width() / 3, chip->height() / 2)).toPoint();
        const QPoint to = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        // A few small steps start the drag, then the pointer travels.
        for (int step = 1; step <= 3; ++step) {
            QTest::mouseMove(window, from + QPoint(3 * step, 0), 20);
        }
        for (int step = 1; step <= 12; ++step) {
            QTest::mouseMove(window, from + (to - from) * step / 12, 10);
        }
    }
    void release(QQuickItem *target) const
    {
        QTest::mouseRelease(window, Qt::LeftButton, {},
                            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
};
