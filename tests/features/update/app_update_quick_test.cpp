// The update panel driven through its QML (qml/tst_app_update_panel.qml):
// the buttons against a real controller, a local update site and a
// recording installer launcher.
#include "features/update/presentation/widgets/app_update_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/update/app_update_provider.h"
#include "core/update/fake_update_site.h"
#include "support/fake_installer_launcher.h"

#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vantoro_UpdatePlugin)

namespace {
const QString kFile = QStringLiteral("Vantoro-Setup.exe");

QByteArray installer()
{
    return QByteArray(200 * 1024, 'v');
}
} // namespace

// What the QML test changes outside the panel: the site's answers, a new
// check, and what the launcher was given.
class UpdateHarness : public QObject {
    Q_OBJECT
    // Read by polling (tryCompare).
    Q_PROPERTY(int launches READ launches CONSTANT)

public:
    explicit UpdateHarness(QObject *parent = nullptr) : QObject(parent)
    {
        // A damaged file first: its digest is not the manifest's.
        m_site.setFile(kFile, {QByteArray(200 * 1024, 'x')});
        publish(9);
        AppUpdateConfig config;
        config.updateBaseUrl = m_site.baseUrl();
        config.runningBuild = 8;
        config.downloadFolder = m_dir.filePath(QStringLiteral("Vantoro-Update"));
        config.log = &m_log;
        m_container.notifier(appUpdateConfigProvider).setState(config);
        m_localizer.setLocale(QStringLiteral("en"));
        m_viewModel = new AppUpdateViewModel(m_container, m_localizer, this);
    }
    AppUpdateViewModel *viewModel() const { return m_viewModel; }
    int launches() const { return int(m_launcher.launches.size()); }

    Q_INVOKABLE void publish(int build)
    {
        m_site.setManifest(FakeUpdateSite::manifest(QStringLiteral("1.%1.0").arg(build - 6), build, kFile,
                                                    FakeUpdateSite::sha256Of(installer()), std::nullopt,
                                                    QJsonObject{{"en", "Bug fixes"}, {"it", "Correzioni"}}));
    }
    Q_INVOKABLE void check() { UncaughtErrors::runDetached(m_container.notifier(appUpdateProvider).check()); }
    Q_INVOKABLE void repairFile() { m_site.setFile(kFile, {installer()}); }
    Q_INVOKABLE QString launchedName() const
    {
        return m_launcher.launches.isEmpty() ? QString()
                                             : QFileInfo(m_launcher.launches.last().path).fileName();
    }

private:
    QTemporaryDir m_dir;
    DebugLog m_log;
    FakeInstallerLauncher m_launcher;
    FakeUpdateSite m_site;
    ProviderContainer m_container;
    Localizer m_localizer;
    AppUpdateViewModel *m_viewModel = nullptr;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // The module's qmldir and QML files are compiled into the resources under ":/Vantoro/Update".
        engine->addImportPath(QStringLiteral("qrc:/"));
        auto *harness = new UpdateHarness(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), harness);
        engine->rootContext()->setContextProperty(QStringLiteral("updateViewModel"), harness->viewModel());
    }
};

QUICK_TEST_MAIN_WITH_SETUP(app_update_panel, Setup)

#include "app_update_quick_test.moc"
