// The views' catalogue: QML bindings show the new language as soon as the locale
// changes, without waiting for the event loop.
#include "l10n/localizer.h"

#include "qstring_printer.h"
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

TEST(LocalizerTest, BindingsShowNewLanguageInTheSameFrame)
{
    Localizer localizer;
    localizer.setDevicePreferredLocales({QStringLiteral("sv-SE")}); // no catalogue: the first, German
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("localizer"), &localizer);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "QtObject {\n"
                      "    property string today: localizer.tr.sectionToday\n"
                      "    property string shifts: localizer.tr.officeAttendanceShiftCount(5)\n"
                      "    property string language: localizer.localeName\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    EXPECT_EQ(view->property("today").toString(), QStringLiteral("Heute"));
    EXPECT_EQ(view->property("shifts").toString(), QStringLiteral("5 Schichten"));

    QSignalSpy changed(&localizer, &Localizer::languageChanged);
    const struct {
        const char *locale;
        const char *today;
        const char *shifts;
        const char *language;
        int notifications;
    } steps[] = {
        {"it", "Oggi", "5 turni", "it", 1},
        {"it_IT", "Oggi", "5 turni", "it", 1}, // same language: nothing to redraw
        {"pl", "Dziś", "5 zmian", "pl", 2},
        {"mo", "Azi", "5 ture", "ro", 3},
        {"", "Heute", "5 Schichten", "de", 4}, // back to the device's locales
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.locale);
        localizer.setLocale(QString::fromLatin1(step.locale));
        // Read before any event is processed: the bindings have already moved.
        EXPECT_EQ(view->property("today").toString(), QString::fromUtf8(step.today));
        EXPECT_EQ(view->property("shifts").toString(), QString::fromUtf8(step.shifts));
        EXPECT_EQ(view->property("language").toString(), QString::fromLatin1(step.language));
        EXPECT_EQ(localizer.catalogue().localeName(), QString::fromLatin1(step.language));
        EXPECT_EQ(changed.count(), step.notifications);
    }
}
