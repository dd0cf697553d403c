// The start-up steps before any view: the platform text and the start line,
// the holiday data's about-box notice, and the uncaught-error hook that shows
// a refused write of a read-only company as a snack bar and passes every
// other error on.
#include "app/start_up.h"

#include "core/database/tenant_write_guard.h"
#include "core/legal/license_notices.h"
#include "l10n/localizer.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

// The table feeds fixed names and versions to the two-argument form, so its results don't depend
// on the machine; the form without arguments can only be checked loosely.
TEST(StartUpTest, PlatformDescriptionAndStartLine)
{
    const struct {
        const char *name;
        const char *version;
        const char *description;
    } cases[] = {
        {"windows", "10", "windows 10"},
        {"debian", "12", "debian 12"},
        {"windows", "", "windows"},
        {"windows", "  ", "windows"},
    };
    // A version that is empty or only blanks is dropped together with its separating space:
    // "windows" and "  " give "windows", not "windows   ".
    for (const auto &c : cases) {
        EXPECT_EQ(platformDescription(c.name, c.version), c.description);
    }
    EXPECT_FALSE(platformDescription().isEmpty());
    // A bare "windows" here would mean that the version was lost on a Windows host; on other
    // systems this check says little.
    EXPECT_NE(platformDescription(), QStringLiteral("windows"));
    EXPECT_EQ(startLine("1.1.4", 8, "windows 10"), QStringLiteral("Vantoro 1.1.4 (build 8) su windows 10"));
}

TEST(StartUpTest, HolidayDataNotice)
{
    // The notices sit in one instance shared by the whole process, so it is emptied first;
    // otherwise the count of one below would depend on which tests ran before.
    LicenseNotices::instance().clear();
    registerDataLicenses();
    const QList<LicenseNotice> notices = LicenseNotices::instance().list();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].packageLabel, QStringLiteral("OpenHolidays (holiday data)"));
    // The blank line is the paragraph separator, so exactly one may occur in the text; a second
    // would give three parts and stop the test here.
    const QStringList paragraphs = notices[0].text.split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_TRUE(paragraphs[0].startsWith("Public holiday and school holiday data from the OpenHolidays project (http"));
    EXPECT_TRUE(paragraphs[0].contains("made available under the Open Database License (ODbL) v1.0: http"));
    EXPECT_EQ(paragraphs[1], QStringLiteral(
                                 "Each company's holiday calendar derived from this data is itself made available "
                                 "under the ODbL v1.0 and can be exported as CSV from Settings > Holiday calendar. "
                                 "The licence covers that data only, not Vantoro, which remains proprietary software."));
    LicenseNotices::instance().clear();
}

TEST(StartUpTest, ReadOnlyErrorsBecomeSnackBars)
{
    Localizer localizer;
    localizer.setLocale(QStringLiteral("it"));
    const auto texts = [&localizer]() -> const AppLocalizations & { return localizer.catalogue(); };
    const auto readOnly = std::make_exception_ptr(ReadOnlyTenantException());
    // Stands for any error that is not a ReadOnlyTenantException.
    const auto other = std::make_exception_ptr(std::runtime_error("boom"));
    int previousCalls = 0;
    const UncaughtErrors::Handler previous = [&](std::exception_ptr, const QString &) {
        ++previousCalls;
        return true;
    };

    // Before the routed application has a messenger: handled, nothing shown.
    appScaffoldMessengerKey().attach(nullptr);
    EXPECT_TRUE(handleUncaughtReadOnlyError(readOnly, {}, previous, texts));
    EXPECT_EQ(previousCalls, 0);

    ScaffoldMessenger messenger;
    appScaffoldMessengerKey().attach(&messenger);
    // Both signals write into one list, so the comparison also checks their order: the current
    // snack bar is hidden before the new text is requested.
    QList<QString> calls;
    QObject::connect(&messenger, &ScaffoldMessenger::hideCurrentSnackBarRequested, [&] { calls << "hide"; });
    QObject::connect(&messenger, &ScaffoldMessenger::snackBarRequested, [&](const QString &text) { calls << text; });
    EXPECT_TRUE(handleUncaughtReadOnlyError(readOnly, {}, previous, texts));
    EXPECT_EQ(calls, QList<QString>({"hide", localizer.catalogue().tenantReadOnlyError()}));
    EXPECT_EQ(previousCalls, 0);

    // Any other error goes to the hook before, whose answer counts.
    calls.clear();
    EXPECT_TRUE(handleUncaughtReadOnlyError(other, {}, previous, texts));
    EXPECT_EQ(previousCalls, 1);
    // With no earlier hook to ask, the error counts as unhandled and the answer is false.
    EXPECT_FALSE(handleUncaughtReadOnlyError(other, {}, {}, texts));
    EXPECT_TRUE(calls.isEmpty());

    // Installed, it sits in front of the hook installed before.
    const UncaughtErrors::Handler saved = UncaughtErrors::setHandler(previous);
    installReadOnlyErrorHook(texts);
    EXPECT_TRUE(UncaughtErrors::report(readOnly));
    // The list was cleared above, so the two entries are the hide and the text of this one report.
    EXPECT_EQ(calls.size(), 2);
    EXPECT_TRUE(UncaughtErrors::report(other));
    // One call came from the direct check and one from this report; the read-only error never
    // reached the earlier hook.
    EXPECT_EQ(previousCalls, 2);
    // The installed hooks refer to locals of this test (the counter, the localizer), so the saved
    // handler must be back before they go out of scope. The checks above are EXPECTs, so a failed
    // one still gets here.
    UncaughtErrors::setHandler(saved);
    appScaffoldMessengerKey().attach(nullptr);
}

TEST(StartUpTest, LifecycleStateNames)
{
    EXPECT_EQ(AppLifecycleLog::stateName(Qt::ApplicationActive), "resumed");
    EXPECT_EQ(AppLifecycleLog::stateName(Qt::ApplicationInactive), "inactive");
    EXPECT_EQ(AppLifecycleLog::stateName(Qt::ApplicationHidden), "hidden");
    EXPECT_EQ(AppLifecycleLog::stateName(Qt::ApplicationSuspended), "paused");
}
