// Renders the technician's and the client's settings pages as the program
// mounts them, in Italian and German at a desktop and a phone size, scrolled
// from the top to the bottom in several shots (<build>/renders/), and checks
// in all nine languages at both sizes that every text of every card shows
// whole and apart from the others (the check looks at the whole scrolling
// column, above and below the window too).
#include "member_settings_window.h"

#include "support/text_layout_check.h"
#include "support/theme_environment.h"

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

const QSize kSizes[] = {QSize(1280, 800), QSize(390, 844)};
const QStringList kAllLanguages = {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};

// Shows the page with every card filled in.
bool waitForCards(MemberSettingsView &view)
{
    return view.window && waitUntilShown(view.window, QStringLiteral("card_releases")) &&
           waitUntilShown(view.window, QStringLiteral("releasesNone")) &&
           waitUntilShown(view.window, QStringLiteral("card_password"));
}

// Shows the page, waits for its cards and walks it from the top to the
// bottom, a window's height less a margin at a time; `shot` runs at each
// stop with its number.
void walkPage(MemberSettingsScene &scene, QSize size,
              const std::function<void(MemberSettingsView &, int)> &shot)
{
    MemberSettingsView view(scene, size);
    ASSERT_TRUE(waitForCards(view));
    QQuickItem *page = view.page();
    ASSERT_TRUE(page);
    const qreal most = std::max(0.0, page->property("contentHeight").toReal() - page->height());
    const qreal stride = page->height() - 120;
    int number = 0;
    for (qreal y = 0;; y += stride) {
        page->setProperty("contentY", std::min(y, most));
        ASSERT_TRUE(waitUntilSettled(view.window));
        shot(view, ++number);
        if (y >= most) {
            break;
        }
    }
}

QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

void expectWhole(MemberSettingsView &view, const std::string &what)
{
    const QStringList problems = textLayoutProblems(view.window->contentItem());
    EXPECT_TRUE(problems.isEmpty()) << what << ":\n" << problems.join('\n').toStdString();
}

} // namespace

TEST(MemberSettingsRenderTest, BothPagesTopToBottomInItalianAndGerman)
{
    for (const MemberPage which : {MemberPage::technician, MemberPage::client}) {
        const QString pageName =
            which == MemberPage::technician ? QStringLiteral("technician") : QStringLiteral("client");
        for (const char *language : {"it", "de"}) {
            for (QSize size : kSizes) {
                const QString name = QStringLiteral("member_settings_%1_%2_%3")
                                         .arg(pageName, QLatin1String(language), sizeName(size));
                SCOPED_TRACE(name.toStdString());
                MemberSettingsScene scene(QString::fromLatin1(language), which, true);
                walkPage(scene, size, [&](MemberSettingsView &view, int number) {
                    // At the top, before the column scrolls under the bar.
                    if (number == 1) {
                        expectWhole(view, name.toStdString());
                    }
                    saveRender(view.window, name + QStringLiteral("_%1").arg(number));
                });
            }
        }
    }
}

TEST(MemberSettingsRenderTest, EveryTextShowsWholeInTheNineLanguages)
{
    for (const MemberPage which : {MemberPage::technician, MemberPage::client}) {
        for (const QString &language : kAllLanguages) {
            for (QSize size : kSizes) {
                const std::string what = QStringLiteral("%1 %2 %3")
                                             .arg(which == MemberPage::technician ? "technician" : "client",
                                                  language, sizeName(size))
                                             .toStdString();
                SCOPED_TRACE(what);
                MemberSettingsScene scene(language, which, true);
                MemberSettingsView view(scene, size);
                ASSERT_TRUE(waitForCards(view));
                ASSERT_TRUE(waitUntilSettled(view.window));
                expectWhole(view, what);
            }
        }
    }
}
