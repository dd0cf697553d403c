// Renders the office settings page as the program mounts it, in a real
// window under a virtual X server with the Material style (pictures in
// <build>/renders/ for a person to look at): with the company's row, at a
// desktop and a phone size, in Italian and German, scrolled from top to
// bottom in several shots. In every one of the nine languages, at both
// sizes, every text shows whole and apart.
#include "office_page_window.h"

#include "support/theme_environment.h"

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

const QSize kSizes[] = {QSize(1280, 800), QSize(390, 844)};
const char *const kLanguages[] = {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};

TEST(OfficePageRender, ThePageInEveryLanguageAndScrolledInItalianAndGerman)
{
    for (const char *language : kLanguages) {
        const QString code = QString::fromLatin1(language);
        const bool shots = code == QStringLiteral("it") || code == QStringLiteral("de");
        for (const QSize size : kSizes) {
            SCOPED_TRACE(
                QStringLiteral("%1 %2x%3").arg(code).arg(size.width()).arg(size.height()).toStdString());
            OfficePageWorld world(code);
            world.addCompanyRow();
            OfficePageView view(world, size);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.cardNames().size() == 17; }, 5000));
            ASSERT_TRUE(waitUntilSettled(view.window));
            QTest::qWait(300);
            ASSERT_TRUE(waitUntilSettled(view.window));

            // The column of cards whole (the scrolled-away part slides under
            // the title bar, clipped), and the title bar.
            for (const char *part : {"settingsCards", "sectionTitle"}) {
                QQuickItem *root = findItem(view.window, QString::fromLatin1(part));
                ASSERT_TRUE(root) << part;
                if (QString::fromLatin1(part) == QStringLiteral("sectionTitle")) {
                    root = root->parentItem();
                }
                const QStringList problems = textLayoutProblems(root);
                EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
            }
            if (!shots) {
                continue;
            }
            QQuickItem *page = view.flickable();
            ASSERT_TRUE(page);
            const qreal room = page->property("contentHeight").toReal() - page->height();
            int shot = 0;
            for (qreal y = 0;; y = qMin(room, y + page->height() * 0.9)) {
                page->setProperty("contentY", y);
                ASSERT_TRUE(waitUntilSettled(view.window));
                saveRender(view.window, QStringLiteral("office_settings_%1_%2x%3_%4")
                                            .arg(code)
                                            .arg(size.width())
                                            .arg(size.height())
                                            .arg(++shot, 2, 10, QLatin1Char('0')));
                if (y >= room) {
                    break;
                }
            }
        }
    }
}

} // namespace
