// The shared report fonts and their licence notice.
#include "core/pdf/pdf_fonts.h"

#include "core/legal/license_notices.h"
#include "support/await_task.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

TEST(PdfFonts, OneThemeForEveryCallerWithBothFaces)
{
    // Two callers while the load may still be under way, one after.
    QCoro::Task<PdfFontTheme> first = PdfFonts::theme();
    // Both calls are made before either task is awaited, so the second cannot rely on the first
    // having been waited for.
    QCoro::Task<PdfFontTheme> second = PdfFonts::theme();
    const PdfFontTheme a = awaitTask(std::move(first));
    const PdfFontTheme b = awaitTask(std::move(second));
    const PdfFontTheme c = awaitTask(PdfFonts::theme());
    EXPECT_EQ(a.family(), QStringLiteral("Noto Sans"));
    EXPECT_EQ(a.family(), b.family());
    EXPECT_EQ(a.family(), c.family());
    // QFontInfo describes the font that was actually matched, whereas the QFont itself would just
    // repeat the requested weight.
    EXPECT_EQ(QFontInfo(a.bold(10)).weight(), QFont::Bold);
    EXPECT_EQ(QFontInfo(a.regular(10)).weight(), QFont::Normal);
}

TEST(PdfFonts, LicenceNoticeIsTheOflOfTheFont)
{
    // The notices live in one shared instance. Clearing it first makes the count of 1 below exact,
    // and clearing it at the end keeps this entry out of later tests.
    LicenseNotices::instance().clear();
    registerFontLicenses();
    const QList<LicenseNotice> notices = LicenseNotices::instance().list();
    // Stops the test here on a wrong count, since the lines below index the first notice.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].packageLabel, QStringLiteral("Noto Sans (font)"));
    EXPECT_TRUE(notices[0].text.contains(QLatin1String("SIL OPEN FONT LICENSE Version 1.1")));
    EXPECT_TRUE(notices[0].text.contains(QLatin1String("Copyright")));
    EXPECT_TRUE(notices[0].text.contains(QLatin1String("THE FONT SOFTWARE IS PROVIDED \"AS IS\"")));
    LicenseNotices::instance().clear();
}

} // namespace
