// Renders the technician's views in German and Italian at a desktop and a
// phone size: both app bars (with and without actions), the search field,
// an empty pad and a signed pad with its check mark; then the search
// field's panel open with the targeted product starred first. Pictures go to
// <build>/renders/.
#include "technician_widgets_window.h"

#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

const QSize kSizes[] = {QSize(1280, 900), QSize(390, 844)};

QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Under `root` (the whole window when none): the search panel floats over
// the page, so its texts are checked among themselves.
void expectTextsWhole(QQuickWindow *window, const QString &what, QQuickItem *root = nullptr)
{
    ASSERT_TRUE(waitUntilSettled(window));
    const QStringList problems = textLayoutProblems(root ? root : window->contentItem());
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

// Shows the window in German and Italian at each size, on a new device each time.
template <typename Check> void inEachLanguageAndSize(Check check)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            TechnicianWidgetsWorld world;
            world.localizer.setLocale(language);
            TechnicianWidgetsView view(world, size);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            check(world, view, QStringLiteral("%1_%2").arg(language, sizeName(size)));
        }
    }
}

// Signs the client's pad with a stroke and stores the file, as the screen does.
void signClientPad(TechnicianWidgetsWorld &world, SignaturePadModel &pad)
{
    pad.beginStroke(QPointF(10, 60));
    for (int i = 1; i <= 40; ++i) {
        pad.extendStroke(QPointF(10 + i * 6, 60 + 30 * std::sin(i / 3.0)));
    }
    pad.endStroke();
    QSignalSpy saved(&pad, &SignaturePadModel::saved);
    pad.confirm();
    ASSERT_TRUE(saved.wait(10000));
    pad.setSavedSignature(saved.first().first().toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pad.hasSignature(); }, 5000));
    world.settle();
}

TEST(TechnicianWidgetsRenderTest, BarsFieldAndPads)
{
    inEachLanguageAndSize(
        [](TechnicianWidgetsWorld &world, TechnicianWidgetsView &view, const QString &name) {
            // The technician's pad holds a stroke; the client's is signed.
            view.technicianPad->beginStroke(QPointF(30, 90));
            view.technicianPad->extendStroke(QPointF(80, 40));
            view.technicianPad->extendStroke(QPointF(140, 100));
            view.technicianPad->endStroke();
            signClientPad(world, *view.clientPad);
            EXPECT_TRUE(item(view.window, QStringLiteral("clientSignature"))->isVisible());

            expectTextsWhole(view.window, QStringLiteral("bars, field and pads"));
            const QImage picture = saveRender(view.window, QStringLiteral("technician_widgets_") + name);
            // The bars' dark gradient.
            EXPECT_LT(picture.pixelColor(4, 4).lightness(), 80);
            EXPECT_EQ(item(view.window, QStringLiteral("barPlain"))->height(), 78);
        });
}

TEST(TechnicianWidgetsRenderTest, SearchPanelOpenWithTheTargetedProductFirst)
{
    inEachLanguageAndSize([](TechnicianWidgetsWorld &, TechnicianWidgetsView &view, const QString &name) {
        QQuickItem *field = item(view.window, QStringLiteral("productField"));
        click(view.window, item(view.window, QStringLiteral("productSearchInput")));
        QObject *panel = field->property("panel").value<QObject *>();
        ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->property("opened").toBool(); }, 5000));
        QQuickItem *panelItem = panel->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(panelItem);
        EXPECT_LE(panel->property("width").toReal(), 360);
        EXPECT_LE(panel->property("height").toReal(), 240);
        EXPECT_GT(panel->property("height").toReal(), 100);
        expectTextsWhole(view.window, QStringLiteral("search panel"), panelItem);
        saveRender(view.window, QStringLiteral("technician_product_search_") + name);
        QQuickItem *first = item(view.window, QStringLiteral("productOption:ZRT"));
        EXPECT_TRUE(findItem(first, QStringLiteral("productStar"))->isVisible());
        EXPECT_LT(first->y(), item(view.window, QStringLiteral("productOption:ALF"))->y());
    });
}

TEST(TechnicianWidgetsRenderTest, TextsShowWholeInEveryLanguageOnAPhone)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                    QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"),
                                    QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ro")}) {
        TechnicianWidgetsWorld world;
        world.localizer.setLocale(language);
        TechnicianWidgetsView view(world, QSize(360, 800));
        ASSERT_TRUE(view.window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        view.technicianPad->beginStroke(QPointF(30, 90));
        view.technicianPad->extendStroke(QPointF(80, 40));
        // Confirm while saving shows its other text.
        view.clientPad->beginStroke(QPointF(10, 10));
        view.clientPad->confirm();
        expectTextsWhole(view.window, language);
        world.settle();
    }
}

} // namespace
