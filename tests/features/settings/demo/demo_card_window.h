// The sample-data card alone at the top of a scrolling page, as the settings
// page will place it, with the snack-bar host of the application's messenger
// above it, over one office device (the company cards' world) whose
// DemoDataService is a recording fake.
#pragma once

#include "../company/company_cards_world.h"

#include "core/database/tenant_write_guard.h"
#include "core/tenant/demo_data_service.h"
#include "features/settings/presentation/cards/demo/demo_data_card_view_model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <stdexcept>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

inline const char *const kDemoCardWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

ApplicationWindow {
    id: window
    required property DemoDataCardViewModel demo
    required property ScaffoldMessenger messenger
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
            DemoDataCard {
                objectName: "demoCard"
                width: page.width
                viewModel: window.demo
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

// How the fake's removal ends.
enum class FakeRemoval { succeeds, offline, readOnly };

// Records each removal; a successful one forgets the sample data in the
// local row, as the pull of the row after a real removal does.
class FakeDemoDataService : public DemoDataService {
public:
    explicit FakeDemoDataService(CompanyCardsWorld &world) : m_world(world) {}

    QCoro::Task<void> seedIfRequested(QString) override { co_return; }
    QCoro::Task<void> remove(QString companyCode) override
    {
        removals.append(companyCode);
        if (outcome == FakeRemoval::offline) {
            throw std::runtime_error("offline");
        }
        if (outcome == FakeRemoval::readOnly) {
            throw ReadOnlyTenantException();
        }
        const CompanyLicensesTable t;
        CompanyLicensesCompanion update;
        update.demoRows = std::optional<QString>(std::nullopt);
        co_await m_world.database()->update(update, t.companyCode.equals(companyCode));
    }

    FakeRemoval outcome = FakeRemoval::succeeds;
    QStringList removals;

private:
    CompanyCardsWorld &m_world;
};

inline const QString kSeededDemoRows =
    QStringLiteral(R"({"state":"seeded","rows":{"clients":[1,2,3],"article_catalog_items":[4,5],)"
                   R"("interventions":[6,7]}})");

// The company's registry row with that sample-data record.
inline void putCompanyRow(CompanyCardsWorld &world, std::optional<QString> demoRows)
{
    const CompanyLicensesTable t;
    awaitTask(world.database()->deleteWhere(t, t.companyCode.equals(CompanyCardsWorld::kCompany)));
    CompanyLicensesCompanion row = CompanyLicensesCompanion::insert(
        CompanyCardsWorld::kCompany, QStringLiteral("Acme Disinfestazioni"), QDateTime::currentDateTimeUtc());
    row.demoRows = std::move(demoRows);
    awaitTask(world.database()->insert(row));
}

struct DemoCardView {
    std::unique_ptr<DemoDataCardViewModel> demo;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    DemoCardView(CompanyCardsWorld &world, QSize size)
        : demo(std::make_unique<DemoDataCardViewModel>(world.container, world.localizer)),
          engine(std::make_unique<QQmlApplicationEngine>())
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({
            {QStringLiteral("demo"), QVariant::fromValue(demo.get())},
            {QStringLiteral("messenger"), QVariant::fromValue(&world.messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kDemoCardWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    ~DemoCardView()
    {
        // The window goes before the view model it shows.
        engine.reset();
    }
};
