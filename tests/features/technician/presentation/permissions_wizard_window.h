// The permission wizard in a window of its own, over a localizer, a scope
// and the fakes of the device's facilities (permissions, device channel,
// preferences), for the Qt Quick and render tests.
#pragma once

#include "features/technician/presentation/screens/technician_home_view_model.h"
#include "features/technician/presentation/screens/technician_permissions_wizard_view_model.h"
#include "l10n/localizer.h"

#include "support/fake_device_channel.h"
#include "support/fake_permission_service.h"
#include "support/fake_preferences.h"
#include "support/render_support.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

inline const char *const kPermissionsWizardWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Technician

ApplicationWindow {
    id: window
    required property TechnicianPermissionsWizardViewModel wizard
    visible: true

    TechnicianPermissionsWizard {
        anchors.fill: parent
        viewModel: window.wizard
    }
}
)";

// A view builds the wizard's model over a scope taken from this session, then show() loads the QML
// window around it and click() drives it. Tests set up the fakes before the action that consults
// them. show() must have succeeded before item() or click() is used, since both work on the
// window. The scope derives from this one technician, so the views share the same per-user
// preference key.
inline AppSession wizardTechnician()
{
    AppSession session;
    session.role = AppRole::technician;
    session.companyCode = QStringLiteral("ACME");
    session.technicianId = 7;
    return session;
}

struct PermissionsWizardView {
    Localizer localizer;
    FakePreferences preferences;
    FakePermissionService permissions;
    FakeDeviceChannel channel;
    UserScope scope = UserScope::of(wizardTechnician());
    std::unique_ptr<TechnicianPermissionsWizardViewModel> wizard;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Owned by the engine; null until show() has loaded the window, and not to be used once the
    // engine is reset.
    QQuickWindow *window = nullptr;
    int finished = 0;

    explicit PermissionsWizardView(const QString &language = QStringLiteral("it"))
    {
        // The flag is static, so a wizard finished in an earlier test would otherwise still count
        // as handled.
        TechnicianHomeViewModel::resetPermissionsWizardHandledForTests();
        localizer.setLocale(language);
        wizard = std::make_unique<TechnicianPermissionsWizardViewModel>(scope, localizer);
        // The handler captures this, so the view must stay at its address; its unique_ptr members
        // and declared destructor rule out copying and moving.
        QObject::connect(wizard.get(), &TechnicianPermissionsWizardViewModel::finished,
                         [this] { ++finished; });
    }
    ~PermissionsWizardView()
    {
        // The window goes before the model it shows.
        engine.reset();
    }
    bool show(QSize size)
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Set before loadData because the window declares wizard as a required property and would
        // not be created without it.
        engine->setInitialProperties({{QStringLiteral("wizard"), QVariant::fromValue(wizard.get())},
                                      {QStringLiteral("width"), size.width()},
                                      {QStringLiteral("height"), size.height()}});
        engine->loadData(kPermissionsWizardWindow);
        if (engine->rootObjects().isEmpty()) {
            return false;
        }
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        // False when the root is not a window or is not exposed in time, so callers assert the
        // result before going on.
        return window && QTest::qWaitForWindowExposed(window);
    }
    QQuickItem *item(const char *name) const
    {
        return render_support::findItem(window, QString::fromLatin1(name));
    }
    QString note() const { return wizard->note(); }
    // Clicks a button of the card and waits for the action to end.
    void click(const char *name)
    {
        render_support::click(window, item(name));
        // Returns at once if the click started nothing. An action held back by hangRequests would
        // run into the five-second limit, so such tests click or call the model directly.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !wizard->busy(); }, 5000));
    }
};
