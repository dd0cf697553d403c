// The report preview rendered in a real window under a virtual X server with
// the Material style, at a desktop and a phone size, in German and Italian:
// its loading state and a three-page report (pictures in <build>/renders/
// for a person to look at); the texts of the page are never cut or
// overlapping.
#include "report_preview_window.h"

#include "core/i18n/language_providers.h"

#include "support/text_layout_check.h"
#include "support/theme_environment.h"

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

void expectTextsWhole(QQuickWindow *window, QObject *page, const QString &what)
{
    ASSERT_TRUE(waitUntilSettled(window));
    const QStringList problems =
        textLayoutProblems(page->property("contentItem").value<QQuickItem *>()->parentItem());
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

TEST(ReportPreviewRenderTest, LoadingAndAThreePageReport)
{
    const struct {
        QString locale;
        AppLanguage language;
    } languages[] = {{QStringLiteral("de"), AppLanguage::german},
                     {QStringLiteral("it"), AppLanguage::italian}};
    for (const auto &language : languages) {
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
            QTemporaryDir folder;
            OfficeScreenWorld world(language.locale);
            world.container->notifier(languageControllerProvider)
                .setState(LanguagePreference{language.language});
            ReportPreviewWindow harness(world, folder);
            QObject *page = harness.openPreview(world, size);
            ASSERT_TRUE(page);
            QQuickWindow *window = harness.view->window;
            const QString prefix = QStringLiteral("report_preview_%1_%2x%3_")
                                       .arg(language.locale)
                                       .arg(size.width())
                                       .arg(size.height());
            ASSERT_TRUE(waitUntilSettled(window));
            saveRender(window, prefix + QStringLiteral("loading"));
            expectTextsWhole(window, page, prefix + QStringLiteral("loading"));

            ReportPreviewScreenViewModel *preview = ReportPreviewWindow::viewModelOf(page);
            ASSERT_TRUE(runUntil(clock, [&] { return preview->state() == QStringLiteral("ready"); }));
            ASSERT_TRUE(waitUntilShown(window, QStringLiteral("reportPreviewPage:0")));
            saveRender(window, prefix + QStringLiteral("pages"));
            expectTextsWhole(window, page, prefix + QStringLiteral("pages"));
            harness.view.reset();
        }
    }
}

} // namespace
