// The client's support page driven through its real QML
// (qml/tst_client_support.qml) over a device whose cloud cannot be reached.
#include "client_support_harness.h"

#include "core/theme/app_theme.h"

#include "support/keep_gl_driver_loaded.h"

#include <QQmlContext>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

// Runs the support page's QML tests: the plugins are linked in statically, theme and style are set
// once the application exists, and each QML engine gets a harness through which the tests prepare
// and inspect the device.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TicketsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ClientPlugin)

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        AppTheme::install();
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // The engine is the harness's parent and deletes it, so a device never outlives the engine
        // that uses it.
        engine->rootContext()->setContextProperty(QStringLiteral("harness"),
                                                  new ClientSupportHarness(engine));
    }
    void cleanupTestCase() { keepGlDriverLoaded(); }
};

QUICK_TEST_MAIN_WITH_SETUP(client_support, Setup)

#include "client_support_quick_test.moc"
