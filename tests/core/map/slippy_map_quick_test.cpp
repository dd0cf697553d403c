// The map view driven through QML (qml/tst_slippy_map.qml): drag, wheel,
// double click and tap against the real controller, programmatic moves and
// fits, and the ready event. Tiles point at a port where nothing listens.
#include "core/map/mapbox_config.h"
#include "support/test_http_server.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Vantoro_MapPlugin)

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        MapboxSettings settings = MapboxConfig::settings();
        QString host = TestHttpServer::refusingUrl().toString();
        while (host.endsWith(QLatin1Char('/'))) {
            host.chop(1);
        }
        settings.tileHost = host;
        MapboxConfig::use(settings);
    }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
};

QUICK_TEST_MAIN_WITH_SETUP(slippy_map, Setup)

#include "slippy_map_quick_test.moc"
