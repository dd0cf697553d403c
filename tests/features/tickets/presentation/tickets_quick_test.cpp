// The office's tickets section driven through its real QML
// (qml/tst_office_tickets.qml): the order of the list, a tap that opens a
// ticket, the status drop-down and the composer, over an office device
// whose cloud cannot be reached.
#include "tickets_harness.h"

#include "core/theme/app_theme.h"

#include "support/keep_gl_driver_loaded.h"

#include <QQmlContext>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TicketsPlugin)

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
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), new TicketsHarness(engine));
    }
    void cleanupTestCase() { keepGlDriverLoaded(); }
};

QUICK_TEST_MAIN_WITH_SETUP(office_tickets, Setup)

#include "tickets_quick_test.moc"
