// Qt's own texts follow the views' language: the buttons of Qt's dialogs
// (context "QPlatformTheme", which the Qt Quick dialogs' button boxes read)
// in each of the nine languages, and English where Qt has no catalogue.
#include "core/i18n/qt_translations.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString qtText(const char *source)
{
    return QCoreApplication::translate("QPlatformTheme", source);
}

} // namespace

TEST(QtTranslationsTest, QtsDialogButtonsSpeakTheViewsLanguage)
{
    struct Case {
        const char *language;
        const char *cancel;
        const char *open;
        // The language whose catalogue is installed; empty: none.
        const char *installed;
    };
    const Case cases[] = {
        {"de", "Abbrechen", "Öffnen", "de"},
        {"it", "Annulla", "Apri", "it"},
        {"es", "Cancelar", "Abrir", "es"},
        {"fr", "Annuler", "Ouvrir", "fr"},
        {"nl", "Annuleren", "Openen", "nl"},
        {"pl", "Anuluj", "Otwórz", "pl"},
        {"pt", "Cancelar", "Abrir", "pt"},
        // Debian's Qt has no Romanian catalogue: Qt's texts stay English.
        {"ro", "Cancel", "Open", ""},
        {"en", "Cancel", "Open", "en"},
        {"de", "Abbrechen", "Öffnen", "de"},
    };
    Localizer localizer;
    localizer.setLocale(QStringLiteral("en"));
    std::optional<QtTranslations> translations;
    translations.emplace(localizer);
    QSignalSpy applied(&*translations, &QtTranslations::applied);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !applied.isEmpty(); }, 5000));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        applied.clear();
        localizer.setLocale(QString::fromLatin1(c.language));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !applied.isEmpty(); }, 5000));
        EXPECT_EQ(translations->installedLanguage(), QLatin1String(c.installed));
        EXPECT_EQ(qtText("Cancel"), QString::fromUtf8(c.cancel));
        EXPECT_EQ(qtText("Open"), QString::fromUtf8(c.open));
    }

    // Gone with the binding: Qt's texts are English again.
    translations.reset();
    EXPECT_EQ(qtText("Cancel"), QStringLiteral("Cancel"));
}
