// The permission wizard rendered at phone size in German and Italian: the
// four cards, a card with a note and a busy card; no text may be cut off or
// overlap.
#include "permissions_wizard_window.h"

#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <gtest/gtest.h>

namespace {

// For each language, one view is clicked through the four cards and a second is held busy. At
// every stop the window is left to settle, its texts are checked and the picture is saved.
const auto *const theme = render_support::addThemeEnvironment();

void expectWholeTexts(QQuickWindow *window, const QString &name)
{
    // Must come first: positions measured during a layout pass could report false problems. The
    // expectations are not fatal, so the render is saved even when a text fails.
    EXPECT_TRUE(waitUntilSettled(window));
    const QStringList problems = textLayoutProblems(window->contentItem());
    EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ": "
                                    << problems.join(QLatin1Char('\n')).toStdString();
    render_support::saveRender(window, name);
}

TEST(PermissionsWizardRenderTest, TheFourCardsANoteAndABusyCard)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        PermissionsWizardView view(language);
        ASSERT_TRUE(view.show(QSize(390, 780)));
        // The language is part of the name, as in permissions_wizard_de_1_location, so the two
        // passes do not overwrite each other's renders.
        const QString prefix = QStringLiteral("permissions_wizard_%1_").arg(language);
        view.permissions.requestAnswers.insert(DevicePermission::locationWhenInUse, PermissionStatus::denied);
        expectWholeTexts(view.window, prefix + QStringLiteral("1_location"));
        view.click("wizardAction");
        expectWholeTexts(view.window, prefix + QStringLiteral("2_battery_note"));
        view.click("wizardAction");
        view.permissions.hangRequests = true;
        expectWholeTexts(view.window, prefix + QStringLiteral("3_autostart"));
        view.click("wizardAction");
        expectWholeTexts(view.window, prefix + QStringLiteral("4_done_instructions"));

        PermissionsWizardView busy(language);
        ASSERT_TRUE(busy.show(QSize(390, 780)));
        busy.permissions.hangRequests = true;
        // Called on the model because click() would wait for the action to end. The request hangs
        // until release(), which keeps the spinner up while the render is taken.
        busy.wizard->runAction();
        expectWholeTexts(busy.window, prefix + QStringLiteral("5_busy"));
        busy.permissions.release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !busy.wizard->busy(); }, 5000));
    }
}

} // namespace
