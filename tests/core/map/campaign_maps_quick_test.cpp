// The campaign maps driven through QML (qml/tst_campaign_maps.qml): the live
// map following the technician, a drag that stops it and the re-centre
// button, a route that arrives late, the track map's card opened and closed
// by taps, and the points map refitting for a new marker. Tiles point at a
// port where nothing listens; the texts are Italian.
#include "core/map/mapbox_config.h"
#include "core/theme/app_theme.h"
#include "l10n/localizer.h"
#include "support/test_http_server.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Vantoro_MapPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        AppTheme::install();
        MapboxSettings settings = MapboxConfig::settings();
        QString host = TestHttpServer::refusingUrl().toString();
        while (host.endsWith(QLatin1Char('/'))) {
            host.chop(1);
        }
        settings.tileHost = host;
        MapboxConfig::use(settings);
        m_localizer.setLocale(QStringLiteral("it"));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("testLocalizer"), &m_localizer);
    }

private:
    Localizer m_localizer;
};

QUICK_TEST_MAIN_WITH_SETUP(campaign_maps, Setup)

#include "campaign_maps_quick_test.moc"
