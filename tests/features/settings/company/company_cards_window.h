// The window in which the company settings cards are driven and rendered:
// one of the four cards (`card`: "gps", "payroll", "activities",
// "deletion") at the top of a scrolling page, as the settings page will
// place it, and the snack-bar host of the application's messenger above it.
#pragma once

#include "company_cards_world.h"

#include "features/settings/presentation/cards/company/attendance_gps_section_view_model.h"
#include "features/settings/presentation/cards/company/company_deletion_card_view_model.h"
#include "features/settings/presentation/cards/company/custom_activities_card_view_model.h"
#include "features/settings/presentation/cards/company/payroll_premiums_section_view_model.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

inline const char *const kCompanyCardsWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

ApplicationWindow {
    id: window
    required property AttendanceGpsSectionViewModel gps
    required property PayrollPremiumsSectionViewModel payroll
    required property CustomActivitiesCardViewModel activities
    required property CompanyDeletionCardViewModel deletion
    required property ScaffoldMessenger messenger
    property string card: "gps"
    visible: true
    color: AppTheme.pageBackground

    Flickable {
        anchors.fill: parent
        contentHeight: page.height + 32
        Column {
            id: page
            x: (parent.width - width) / 2
            y: 16
            width: Math.min(window.width - 32, 760)
            AttendanceGpsSection {
                objectName: "gpsCard"
                width: page.width
                visible: window.card === "gps"
                viewModel: window.gps
            }
            PayrollPremiumsSection {
                objectName: "payrollCard"
                width: page.width
                visible: window.card === "payroll"
                viewModel: window.payroll
            }
            CustomActivitiesCard {
                objectName: "activitiesCard"
                width: page.width
                visible: window.card === "activities"
                viewModel: window.activities
            }
            CompanyDeletionCard {
                objectName: "deletionCard"
                width: page.width
                visible: window.card === "deletion"
                viewModel: window.deletion
            }
        }
    }
    SnackBarHost {
        objectName: "snackHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// The window over a world, with the four cards' view models.
struct CompanyCardsView {
    // The view models are owned here and handed to the window as plain pointers, so they have to
    // stay alive for as long as the QML objects bound to them.
    std::unique_ptr<AttendanceGpsSectionViewModel> gps;
    std::unique_ptr<PayrollPremiumsSectionViewModel> payroll;
    std::unique_ptr<CustomActivitiesCardViewModel> activities;
    std::unique_ptr<CompanyDeletionCardViewModel> deletion;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Not owned: the window belongs to the engine and disappears with it. It stays null when the
    // QML fails to load, so check it before driving the window.
    QQuickWindow *window = nullptr;

    // Builds the four view models over the same world whichever card is shown; `card` only decides
    // which one is visible, and a name other than the four shows an empty page. The world must
    // outlive this view, since the view models and the window refer to its container, localizer
    // and messenger.
    CompanyCardsView(CompanyCardsWorld &world, QSize size, const QString &card)
        : gps(std::make_unique<AttendanceGpsSectionViewModel>(world.container, world.localizer)),
          payroll(std::make_unique<PayrollPremiumsSectionViewModel>(world.container, world.localizer)),
          activities(std::make_unique<CustomActivitiesCardViewModel>(world.container, world.localizer)),
          deletion(std::make_unique<CompanyDeletionCardViewModel>(world.container, world.localizer)),
          engine(std::make_unique<QQmlApplicationEngine>())
    {
        // Adds the root of the resources to the places where the engine looks for the imported
        // modules.
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Must come before loadData(): the window declares the view models and the messenger as
        // required properties, and its creation fails if one of them has no value. The keys have
        // to match the property names in the QML text. The width and height given here size the
        // window, for which the QML itself sets none.
        engine->setInitialProperties({
            {QStringLiteral("gps"), QVariant::fromValue(gps.get())},
            {QStringLiteral("payroll"), QVariant::fromValue(payroll.get())},
            {QStringLiteral("activities"), QVariant::fromValue(activities.get())},
            {QStringLiteral("deletion"), QVariant::fromValue(deletion.get())},
            {QStringLiteral("messenger"), QVariant::fromValue(&world.messenger)},
            {QStringLiteral("card"), card},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kCompanyCardsWindow);
        // After a QML error there is no root object, and first() on an empty list is not allowed.
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    // Members are destroyed in reverse order of declaration, which would already take the engine
    // before the view models. The explicit reset keeps that order even if the members are
    // rearranged, so bindings never read a deleted view model.
    ~CompanyCardsView()
    {
        // The window goes before the view models it shows.
        engine.reset();
    }
};
