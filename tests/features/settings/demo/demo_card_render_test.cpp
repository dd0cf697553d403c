// Renders the sample-data card in a real window under a virtual X server
// with the Material style, at a desktop and a phone size, in Italian and
// German (pictures in <build>/renders/ for a person to look at): the card
// and its confirmation. Every text shows whole and apart.
#include "demo_card_window.h"

#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

TEST(DemoCardRenderTest, TheCardAndItsConfirmation)
{
    CompanyCardsWorld world;
    putCompanyRow(world, kSeededDemoRows);
    for (const QString &language : {QStringLiteral("it"), QStringLiteral("de")}) {
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            SCOPED_TRACE(
                (language + QStringLiteral(" %1x%2").arg(size.width()).arg(size.height())).toStdString());
            world.localizer.setLocale(language);
            DemoCardView view(world, size);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            ASSERT_TRUE(waitUntilSettled(view.window));
            const QString name =
                QStringLiteral("demo_card_%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
            saveRender(view.window, name);
            QStringList problems = textLayoutProblems(view.window->contentItem());
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();

            click(view.window, QStringLiteral("demoRemove"));
            QObject *dialog = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                dialog = view.window->findChild<QObject *>(QStringLiteral("demoRemoveDialog"));
                return dialog && dialog->property("opened").toBool();
            }));
            ASSERT_TRUE(waitUntilSettled(view.window));
            saveRender(view.window, name + QStringLiteral("_dialog"));
            QQuickItem *popupRoot = dialog->property("contentItem").value<QQuickItem *>()->parentItem();
            problems = textLayoutProblems(popupRoot);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
        }
    }
}

} // namespace
