// Renders the compliance page in German and Italian at a desktop and a
// phone width, checks that its texts show whole in all nine languages at
// both, and that the pillars stand two by two at 721 pixels of room and one
// under the other at 720. Pictures go to <build>/renders/.
#include "features/compliance/presentation/screens/compliance_view_model.h"

#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// A statically linked QML plugin must be referenced from the executable. Without these lines the
// linker can drop it, and the imports in the QML below would not resolve.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_CompliancePlugin)

using namespace render_support;

namespace {

// A namespace-scope initialiser, so that the call has run before main starts the tests.
const auto *const themeEnvironment = addThemeEnvironment();

// The view model is a required property, so the window can't be created unless it is passed in as
// an initial property.
const char *const kWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Compliance

ApplicationWindow {
    id: window
    required property ComplianceViewModel viewModel
    visible: true
    ComplianceView {
        objectName: "page"
        anchors.fill: parent
        viewModel: window.viewModel
    }
}
)";

// The member order matters. The view model is built after the container and the localizer it
// takes, and the engine, declared after them, is destroyed first, so no binding outlives the
// objects it reads. The window belongs to the engine.
struct PageView {
    ProviderContainer container;
    Localizer localizer;
    ComplianceViewModel viewModel{container, localizer};
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;

    PageView(const QString &language, QSize size)
    {
        // Set before the QML is loaded, so that the first texts laid out are already in the
        // language under test.
        localizer.setLocale(language);
        engine.addImportPath(QStringLiteral("qrc:/"));
        // These must be in place before loadData creates the root object. Width and height go the
        // same way, so the window opens at the tested size.
        engine.setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&viewModel)},
                                     {QStringLiteral("width"), size.width()},
                                     {QStringLiteral("height"), size.height()}});
        engine.loadData(kWindow);
        // If the QML fails to load there is no root object and the window stays null, which the
        // tests assert on first.
        if (!engine.rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        }
    }
};

// The whole page, its scrolling column made as tall as its content, so
// that the picture and the text check see every text.
void showWhole(QQuickWindow *window, int width)
{
    QQuickItem *column = item(window, QStringLiteral("complianceColumn"));
    ASSERT_TRUE(column);
    // The implicit height loses its fraction and 106 is added: a column of 1500.7 gives a window
    // 1606 high.
    resize(window, QSize(width, int(column->implicitHeight()) + 56 + 48 + 2));
}

// Layout is checked only after the window has settled, since a resize just before may still be
// moving items. All problems found are printed together, one per line.
void expectTextsWhole(QQuickWindow *window, const QString &what)
{
    ASSERT_TRUE(waitUntilSettled(window));
    const QStringList problems = textLayoutProblems(window->contentItem());
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

const QStringList kLanguages = {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};

TEST(ComplianceRenderTest, ThePageInGermanAndItalianAndWholeInEveryLanguage)
{
    for (const QString &language : kLanguages) {
        // Each of the 18 combinations gets a window of its own, named for example "de_1280", which
        // is closed at the end of its round.
        for (const int width : {1280, 390}) {
            const QString name = QStringLiteral("%1_%2").arg(language).arg(width);
            SCOPED_TRACE(name.toStdString());
            PageView view(language, QSize(width, 900));
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            // This picture shows the page as it opens, 900 high. It has to be taken before
            // showWhole stretches the window.
            if (language == QStringLiteral("de") || language == QStringLiteral("it")) {
                ASSERT_TRUE(waitUntilSettled(view.window));
                saveRender(view.window, QStringLiteral("compliance_") + name);
            }
            showWhole(view.window, width);
            expectTextsWhole(view.window, QStringLiteral("compliance page"));
            if (language == QStringLiteral("de") || language == QStringLiteral("it")) {
                saveRender(view.window, QStringLiteral("compliance_whole_") + name);
            }
        }
    }
}

TEST(ComplianceRenderTest, ThePillarsTwoByTwoAtSevenHundredTwentyOneAndInOneColumnAtSevenHundredTwenty)
{
    const struct {
        int room;
        bool twoByTwo;
    } cases[] = {{721, true}, {720, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.room);
        // The page keeps 20 pixels at each side.
        PageView view(QStringLiteral("it"), QSize(c.room + 40, 900));
        ASSERT_TRUE(view.window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        ASSERT_TRUE(waitUntilSettled(view.window));
        QQuickItem *pillars = item(view.window, QStringLiteral("pillars"));
        ASSERT_TRUE(pillars);
        // Compared exactly, because the case is worth something only at the limit: a window of 761
        // must leave 721 for the pillars, and one of 760 must leave 720.
        ASSERT_EQ(pillars->width(), c.room);
        QList<QRectF> cards;
        for (int i = 0; i < 4; ++i) {
            QQuickItem *card = findItem(pillars, QStringLiteral("pillar:%1").arg(i));
            ASSERT_TRUE(card);
            cards.append(QRectF(card->x(), card->y(), card->width(), card->height()));
        }
        if (c.twoByTwo) {
            // Equal widths 16 apart, equal heights per row, the fourth beside the third.
            EXPECT_DOUBLE_EQ(cards[0].y(), cards[1].y());
            EXPECT_DOUBLE_EQ(cards[2].y(), cards[3].y());
            EXPECT_GT(cards[2].y(), cards[0].y());
            // One pixel of tolerance allows for rounding: 721 less the gap of 16 is 705, which
            // halves to 352.5.
            EXPECT_NEAR(cards[0].width(), cards[1].width(), 1);
            EXPECT_NEAR(cards[1].x() - cards[0].right(), 16, 1);
            EXPECT_DOUBLE_EQ(cards[0].height(), cards[1].height());
            EXPECT_DOUBLE_EQ(cards[2].height(), cards[3].height());
        } else {
            for (int i = 0; i < 4; ++i) {
                EXPECT_DOUBLE_EQ(cards[i].x(), 0) << i;
                EXPECT_NEAR(cards[i].width(), c.room, 1) << i;
                if (i > 0) {
                    // The bottom edge is y plus height, so the difference is the bare gap. The
                    // first card has none above it.
                    EXPECT_NEAR(cards[i].y() - cards[i - 1].bottom(), 16, 1) << i;
                }
            }
        }
    }
}

} // namespace
