// The render tests' text check on a fixture of one text per fault next to
// its sound counterpart: a word broken across lines, a font shrunk to fit,
// a one-line text elided to a stump, a text cut by its clipping parent, a
// text wider than its box. The sound texts report nothing. And the check of
// a text set on lines in whole words.
#include "support/text_layout_check.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char *const kFixture = R"(
import QtQuick

Window {
    width: 600; height: 400
    visible: true
    Column {
        spacing: 8
        Text { objectName: "wrapsInWord"; width: 90; wrapMode: Text.Wrap; font.pixelSize: 14
               text: "Sicherheitsdatenblätter" }
        Text { objectName: "wrapsAnywhere"; width: 120; wrapMode: Text.WrapAnywhere; font.pixelSize: 14
               text: "Rapporti di Intervento" }
        Text { objectName: "wrapsAtSpaces"; width: 120; wrapMode: Text.Wrap; font.pixelSize: 14
               text: "Rapporti di Intervento" }
        Text { objectName: "shrunk"; width: 60; height: 20; fontSizeMode: Text.Fit; minimumPixelSize: 6
               font.pixelSize: 14; text: "Rapporti di Intervento" }
        Text { objectName: "fitsUnshrunk"; width: 300; height: 20; fontSizeMode: Text.Fit; font.pixelSize: 14
               text: "Rapporti" }
        Text { objectName: "stump"; width: 40; elide: Text.ElideRight; font.pixelSize: 14
               text: "09:00 Hotel Miramare" }
        Text { objectName: "wordWrapTooNarrow"; width: 60; wrapMode: Text.WordWrap; font.pixelSize: 14
               text: "Disinfestazione" }
        Item {
            width: 50; height: 20; clip: true
            Text { objectName: "clipped"; font.pixelSize: 14; text: "Gestione Documenti" }
        }
    }
}
)";

TEST(TextLayoutCheckTest, NamesEachFaultAndPassesTheSoundTexts)
{
    QQmlApplicationEngine engine;
    engine.loadData(kFixture);
    ASSERT_FALSE(engine.rootObjects().isEmpty());
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitUntilSettled(window));

    const QStringList problems = textLayoutProblems(window->contentItem());
    const struct {
        const char *item;
        const char *problem; // nullptr: the text shows soundly
    } cases[] = {
        {"wrapsInWord", "breaks a line inside a word"},
        {"wrapsAnywhere", "breaks a line inside a word"},
        {"wrapsAtSpaces", nullptr},
        {"shrunk", "is shrunk to fit its box"},
        {"fitsUnshrunk", nullptr},
        {"stump", "is elided to a stump"},
        {"wordWrapTooNarrow", "is wider than its box"},
        {"clipped", "is cut by a clipping parent"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        const QStringList found = problems.filter(QLatin1String(c.item) + QLatin1Char(' '));
        if (c.problem) {
            EXPECT_FALSE(found.filter(QLatin1String(c.problem)).isEmpty()) << found.join(u'\n').toStdString();
        } else {
            EXPECT_EQ(found, QStringList());
        }
    }
}

TEST(TextLayoutCheckTest, TellsLinesOfWholeWordsFromABrokenWord)
{
    const QString e(QChar(0x2026));
    const struct {
        QString shown;
        bool whole;
    } cases[] = {
        {"Ristorante\nIl Faro", true},
        {"Risto" + e + "\nIl Faro", true},
        {"Ristorante\nIl Fa" + e, true},
        {"Ristorante Il" + e, true},
        {"Ristorante\nIl", false},       // words left out without an ellipsis
        {"Risto\nrante Il Faro", false}, // a word broken across lines
        {"Ri" + e + " Il Faro", false},  // a cut word that does not end its line
        {"10:30 Ristorante\nIl Faro", false},
        {e + "\nIl Faro", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(showsInWholeWords(c.shown, QStringLiteral("Ristorante Il Faro")), c.whole)
            << c.shown.toStdString();
    }
}

} // namespace
