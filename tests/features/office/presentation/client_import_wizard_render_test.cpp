// Renders the client import wizard in German and Italian at a desktop and a
// phone size: the pick step, the pick step with an error, the mapping, the
// review (duplicates, a row without a name) and the summary; then checks
// that the texts of every step show whole in all nine languages on a phone.
// Pictures go to <build>/renders/.
#include "client_import_wizard_window.h"

#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <gtest/gtest.h>

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The bar and each part of the step shown, each on its own: the lists
// scroll beneath the parts around them.
void expectTextsWhole(QQuickWindow *window, const QString &what)
{
    ASSERT_TRUE(waitUntilSettled(window));
    for (const char *part : {"importBar", "pickStep", "summaryStep", "mappingIntro", "mappingColumns",
                             "mappingFooter", "reviewBand", "reviewRows", "reviewFooter"}) {
        QQuickItem *root = findItem(window, QLatin1String(part));
        if (!root || !root->isVisible()) {
            continue;
        }
        const QStringList problems = textLayoutProblems(root);
        EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << " " << part << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// Walks the wizard through its steps in the world's language, calling
// `shown(step name)` at each: pick, pickError, mapping, review, summary.
template <typename Shown>
void walkThrough(OfficeDialogsWorld &world, ClientImportWizardView &wizard, Shown shown)
{
    world.addClient(QStringLiteral("Hotel Bellavista"));
    wizard.open();
    shown(QStringLiteral("pick"));

    wizard.picker.answers = {PickedFile{QStringLiteral("/home/ufficio/clienti-2024.numbers"), "x"},
                             ClientImportWizardView::sampleFile()};
    click(wizard.window(), item(wizard.window(), QStringLiteral("chooseFile")));
    ASSERT_TRUE(wizard.waitUntilShown(QStringLiteral("pickError")));
    shown(QStringLiteral("pickError"));

    click(wizard.window(), item(wizard.window(), QStringLiteral("chooseFile")));
    ASSERT_TRUE(wizard.waitUntilShown(QStringLiteral("mappingNext")));
    shown(QStringLiteral("mapping"));

    click(wizard.window(), item(wizard.window(), QStringLiteral("mappingNext")));
    ASSERT_TRUE(wizard.waitUntilShown(QStringLiteral("reviewImport")));
    shown(QStringLiteral("review"));

    click(wizard.window(), item(wizard.window(), QStringLiteral("reviewImport")));
    ASSERT_TRUE(wizard.waitUntilShown(QStringLiteral("backToClients")));
    shown(QStringLiteral("summary"));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty());
}

TEST(ClientImportWizardRenderTest, EveryStepInGermanAndItalian)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : {QSize(1280, 900), QSize(390, 844)}) {
            OfficeDialogsWorld world;
            world.localizer.setLocale(language);
            ClientImportWizardView wizard(world, size);
            ASSERT_TRUE(wizard.window());
            ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.window()));
            walkThrough(world, wizard, [&](const QString &step) {
                const QString name = QStringLiteral("%1_%2").arg(language, sizeName(size));
                expectTextsWhole(wizard.window(), step + QLatin1Char(' ') + name);
                saveRender(wizard.window(), QStringLiteral("office_client_import_%1_%2").arg(step, name));
            });
        }
    }
}

TEST(ClientImportWizardRenderTest, TextsShowWholeInEveryLanguageOnAPhone)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                    QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"),
                                    QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ro")}) {
        OfficeDialogsWorld world;
        world.localizer.setLocale(language);
        ClientImportWizardView wizard(world, QSize(360, 800));
        ASSERT_TRUE(wizard.window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.window()));
        walkThrough(world, wizard, [&](const QString &step) {
            expectTextsWhole(wizard.window(), language + QLatin1Char(' ') + step);
        });
    }
}

} // namespace
