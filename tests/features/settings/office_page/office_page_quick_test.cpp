// The office settings page driven in a window as the program mounts it: the
// registry row that arrives, gets a deletion date and goes makes the password
// and deletion cards join and leave in place while text typed in the
// branding card stays; the main action of each card, pressed on the page,
// reaches its row or its fake. A QML warning fails the test.
#include "office_page_window.h"

#include "core/tour/tour_auto_start.h"
#include "l10n/generated/app_localizations.h"

#include "support/theme_environment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

const QStringList kWithoutRow{"demoData",         "billingProfile", "technicianDevices",  "tourRestart",
                              "customActivities", "branding",       "attendanceGps",      "payrollPremiums",
                              "holidayCalendar",  "certifications", "language",           "support",
                              "reportBug",        "appVersion",     "appReleasesDownload"};
const QStringList kWithRow{"demoData",        "billingProfile",   "technicianDevices", "tourRestart",
                           "adminPassword",   "customActivities", "branding",          "attendanceGps",
                           "payrollPremiums", "holidayCalendar",  "certifications",    "language",
                           "support",         "reportBug",        "appVersion",        "appReleasesDownload",
                           "companyDeletion"};

class OfficePageQuickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.emplace(world, QSize(1280, 800));
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
        ASSERT_TRUE(waitUntilSettled(view->window));
    }
    void TearDown() override
    {
        view.reset();
        EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
    }
    QQuickWindow *window() const { return view->window; }
    template <typename Condition> bool eventually(Condition condition)
    {
        return QTest::qWaitFor(condition, 5000);
    }

    OfficePageWorld world;
    std::optional<OfficePageView> view;
};

TEST_F(OfficePageQuickTest, TheCompanyRowAddsAndSwitchesItsCardsInPlaceWhileTypedTextStays)
{
    ASSERT_EQ(view->cardNames(), kWithoutRow);
    view->type(QStringLiteral("brandingDisplayName"), QStringLiteral("Rossi Srl"));
    const QPointer<QQuickItem> branding = view->card(QStringLiteral("branding"));
    const QPointer<QQuickItem> demo = view->card(QStringLiteral("demoData"));
    ASSERT_TRUE(branding && demo);

    // The pull brings the row: the two cards join at their places.
    world.addCompanyRow();
    ASSERT_TRUE(eventually([&] { return view->cardNames() == kWithRow; }))
        << view->cardNames().join(' ').toStdString();
    ASSERT_TRUE(eventually([&] { return shows(window(), QStringLiteral("deletionRequest")); }));
    // A pull that sets the deletion date switches the deletion card.
    world.scheduleDeletion(QDateTime(QDate(2026, 4, 9), QTime(10, 0)));
    ASSERT_TRUE(eventually([&] { return shows(window(), QStringLiteral("deletionCancel")); }));
    EXPECT_FALSE(shows(window(), QStringLiteral("deletionRequest")));
    EXPECT_EQ(view->cardNames(), kWithRow);

    // The row goes: so do the two cards.
    awaitTask(world.database()->deleteWhere(
        CompanyLicensesTable(), CompanyLicensesTable().companyCode.equals(CompanyCardsWorld::kCompany)));
    ASSERT_TRUE(eventually([&] { return view->cardNames() == kWithoutRow; }));

    // No other card was made again: the same items, the typed text.
    EXPECT_EQ(view->card(QStringLiteral("branding")), branding.data());
    EXPECT_EQ(view->card(QStringLiteral("demoData")), demo.data());
    EXPECT_EQ(textOf(window(), QStringLiteral("brandingDisplayName")), QStringLiteral("Rossi Srl"));
}

TEST_F(OfficePageQuickTest, TheMainActionOfEachCardReachesItsRowOrItsFake)
{
    world.addCompanyRow();
    const qint64 holiday =
        world.addProposedHoliday(QDate(2026, 6, 2), QStringLiteral("Festa della Repubblica"));
    ASSERT_TRUE(eventually([&] { return view->cardNames() == kWithRow; }));
    const AppLocalizations &texts = world.texts();

    // The geofence.
    view->click(QStringLiteral("gpsEnabled"));
    view->type(QStringLiteral("gpsLatitudeInput"), QStringLiteral("45,4642"));
    view->type(QStringLiteral("gpsLongitudeInput"), QStringLiteral("9,19"));
    view->type(QStringLiteral("gpsRadiusInput"), QStringLiteral("150"));
    view->click(QStringLiteral("gpsSave"));
    ASSERT_TRUE(eventually([&] { return world.snackBars.contains(texts.attendanceGpsSaved()); }));
    const auto gps = world.companyRow<CompanyAttendanceSettingsTable>();
    ASSERT_TRUE(gps);
    EXPECT_TRUE(gps->gpsCheckEnabled);
    EXPECT_EQ(gps->latitude, 45.4642);
    EXPECT_EQ(gps->radiusMeters, 150);

    // The logo through the picker, then the letterhead saved.
    world.picker.answers.append(world.pictureFile(QStringLiteral("logo.png"), QSize(800, 400), Qt::darkCyan));
    view->click(QStringLiteral("brandingLogoTile"));
    ASSERT_TRUE(eventually([&] { return !shows(window(), QStringLiteral("brandingLogoIcon")); }));
    view->click(QStringLiteral("brandingSave"));
    ASSERT_TRUE(eventually([&] { return world.snackBars.contains(texts.brandingSaved()); }));
    const auto branding = world.brandingRow();
    ASSERT_TRUE(branding && branding->logoPlaceholder);
    EXPECT_TRUE(QFile::exists(*branding->logoPlaceholder));

    // A badge.
    world.picker.answers.append(world.pictureFile(QStringLiteral("badge.png"), QSize(300, 300), Qt::blue));
    view->click(QStringLiteral("certificationsAdd"));
    view->click(QStringLiteral("certificationChooseImage"));
    ASSERT_TRUE(eventually([&] {
        return textOf(window(), QStringLiteral("certificationChooseText")) ==
               texts.certificationsImageChosen();
    }));
    view->type(QStringLiteral("certificationTitleField"), QStringLiteral("ISO 9001"));
    view->click(QStringLiteral("certificationUpload"));
    ASSERT_TRUE(eventually([&] {
        return world.badges().size() == 1 &&
               !view->popupIn(window()->contentItem(), "certificationUploadContent");
    }));
    ASSERT_TRUE(waitUntilSettled(window()));
    EXPECT_EQ(world.badges().first().title, QStringLiteral("ISO 9001"));

    // A custom activity type, typed in its dialog and saved with Enter.
    view->click(QStringLiteral("customActivityAdd"));
    const QPointer<QObject> dialog = view->waitForPopup(QStringLiteral("customActivityDialog"));
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(eventually(
        [&] { return window()->activeFocusItem() == findItem(window(), "customActivityNameInput"); }));
    for (const QChar c : QStringLiteral("Zanzare")) {
        QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, c, Qt::NoModifier);
    }
    QTest::keyClick(window(), Qt::Key_Return);
    ASSERT_TRUE(popupGone(dialog));
    ASSERT_TRUE(eventually([&] {
        const auto types = awaitTask(world.database()->select(CustomActivityTypesTable()).get());
        return types.size() == 1 && types.first().name == QStringLiteral("Zanzare");
    }));

    // A proposed holiday confirmed, by the session's login e-mail.
    QQuickItem *pending = waitUntilShown(window(), QStringLiteral("holidayPendingRow:%1").arg(holiday));
    ASSERT_TRUE(pending);
    view->scrollTo(pending);
    click(window(), findItem(pending, QStringLiteral("holidayConfirm")));
    ASSERT_TRUE(eventually([&] {
        const auto row = awaitTask(world.database()
                                       ->select(CompanyHolidaysTable())
                                       .where(CompanyHolidaysTable().id.equals(holiday))
                                       .getSingle());
        return row.status == HolidayStatus::confirmed && row.reviewedBy == OfficePageWorld::kEmail;
    }));

    // The installer's link on the clipboard.
    QGuiApplication::clipboard()->clear();
    view->click(QStringLiteral("techSetupCopyLink"));
    ASSERT_TRUE(eventually([&] { return world.snackBars.contains(texts.settingsTechSetupLinkCopied()); }));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());

    // A problem report: this device has no backend sign-in, so the dialog
    // says so and keeps the note.
    view->click(QStringLiteral("bugReportOpen"));
    QQuickItem *note = waitUntilShown(window(), QStringLiteral("bugReportNote"));
    ASSERT_TRUE(note);
    if (!note->hasActiveFocus()) {
        click(window(), note);
    }
    for (const QChar c : QStringLiteral("Si blocca")) {
        QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, c, Qt::NoModifier);
    }
    click(window(), QStringLiteral("bugReportSend"));
    ASSERT_TRUE(eventually(
        [&] { return textOf(window(), QStringLiteral("bugReportError")) == texts.bugReportNotConnected(); }));
    EXPECT_EQ(textOf(window(), QStringLiteral("bugReportNote")), QStringLiteral("Si blocca"));
    click(window(), QStringLiteral("bugReportCancel"));
    ASSERT_TRUE(eventually([&] { return !shows(window(), QStringLiteral("bugReportNote")); }));

    // The deletion, confirmed with the company code: the backend is out of
    // reach, so the card says it failed and stays as it was.
    view->click(QStringLiteral("deletionRequest"));
    const QPointer<QObject> confirm = view->waitForPopup(QStringLiteral("confirmDeletionDialog"));
    ASSERT_TRUE(confirm);
    click(window(), QStringLiteral("deletionCodeFieldInput"));
    for (const QChar c : QStringLiteral("acme")) {
        QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, c, Qt::NoModifier);
    }
    click(window(), QStringLiteral("deletionConfirmButton"));
    ASSERT_TRUE(popupGone(confirm));
    ASSERT_TRUE(eventually([&] { return world.snackBars.contains(texts.deletionFailed()); }));
    EXPECT_TRUE(shows(window(), QStringLiteral("deletionRequest")));

    // The language, last: the page's own title follows it.
    view->click(QStringLiteral("language_de"));
    ASSERT_TRUE(eventually([&] { return world.localizer.localeName().startsWith(QStringLiteral("de")); }));
    EXPECT_TRUE(eventually(
        [&] { return textOf(window(), QStringLiteral("sectionTitle")) == QStringLiteral("Einstellungen"); }));
    EXPECT_EQ(view->cardNames(), kWithRow);
}

TEST_F(OfficePageQuickTest, AnotherCompanysSessionGetsEveryCardOverItsOwnRows)
{
    world.addCompanyRow();
    ASSERT_TRUE(eventually([&] { return view->cardNames() == kWithRow; }));
    ASSERT_TRUE(waitUntilShown(window(), QStringLiteral("techSetupStep3")));
    EXPECT_TRUE(textOf(window(), QStringLiteral("techSetupStep3")).contains(QStringLiteral("ACME")));
    const QPointer<QQuickItem> branding = view->card(QStringLiteral("branding"));

    AppSession other;
    other.role = AppRole::office;
    other.companyCode = QStringLiteral("BETA");
    other.email = QStringLiteral("ufficio@beta.example");
    world.container.notifier(sessionProvider).setState(other);
    // BETA has no registry row here: fifteen cards, each made anew.
    ASSERT_TRUE(eventually([&] { return view->cardNames() == kWithoutRow && !branding; }));
    ASSERT_TRUE(
        eventually([&] { return textOf(window(), QStringLiteral("techSetupStep3")).contains("BETA"); }));
    world.addCompanyRow(QStringLiteral("BETA"));
    ASSERT_TRUE(eventually([&] { return view->cardNames() == kWithRow; }));
    // The deletion card is BETA's: its confirmation asks for BETA's code.
    view->click(QStringLiteral("deletionRequest"));
    const QPointer<QObject> confirm = view->waitForPopup(QStringLiteral("confirmDeletionDialog"));
    ASSERT_TRUE(confirm);
    QObject *question = confirm->property("dialog").value<QObject *>();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->property("bodyText").toString(),
              world.texts().deletionConfirmBody(QStringLiteral("BETA")));
    QMetaObject::invokeMethod(confirm, "close");
    EXPECT_TRUE(popupGone(confirm));
}

} // namespace
