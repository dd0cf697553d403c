// Renders the company settings cards in a real window under a virtual X
// server with the Material style, at a desktop and a phone size, in German
// and Italian (pictures in <build>/renders/ for a person to look at): the
// geofence and premiums cards empty and filled, the custom types' card empty
// and with types (one whose article left the stock) and its dialog, the
// deletion card in both states and its confirmation. Every text shows whole
// and apart; a validation message shows readable.
#include "company_cards_window.h"

#include "core/company_lists/company_list_providers.h"
#include "features/settings/presentation/providers/company_attendance_settings_providers.h"
#include "features/settings/presentation/providers/company_payroll_settings_providers.h"
#include "l10n/generated/app_localizations.h"

#include "support/message_capture.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QPointer>
#include <QSignalSpy>

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

// shot() drops each layout problem that contains the first 30 characters, "Esca rodenticida in
// blocchi pa". Another text containing them would escape the check as well.
const char *const kLongArticle = "Esca rodenticida in blocchi paraffinati 20 g";
const QSize kSizes[] = {QSize(1280, 800), QSize(390, 844)};

// Gives "390x844" for the narrow size. It goes into the picture names, so the sizes do not
// overwrite each other's pictures.
QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Unlike the view, the world belongs to the test body, one for each language and size. The view is
// built on that world, so a pass resets it at its end, while the world still exists.
class CompanyCardsRenderTest : public ::testing::Test {
protected:
    void show(CompanyCardsWorld &world, const QString &language, QSize size)
    {
        // The language is set before the new view is built, so its cards are created with the
        // right texts.
        world.localizer.setLocale(language);
        view.reset();
        view.emplace(world, size, QStringLiteral("gps"));
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    }
    void TearDown() override { view.reset(); }
    QQuickWindow *window() const { return view->window; }

    // Shows the card, saves its picture and checks its texts (or those of
    // the popup given).
    void shot(const QString &card, const QString &name, QObject *popup = nullptr)
    {
        window()->setProperty("card", card);
        ASSERT_TRUE(waitUntilSettled(window()));
        // Saved before the check, so a card whose texts fail still leaves a picture to look at.
        saveRender(window(), name);
        // A popup is not an item itself. The parent of its content item holds the whole popup,
        // buttons included, and starting there leaves out the card lying beneath.
        QQuickItem *root = popup ? popup->property("contentItem").value<QQuickItem *>()->parentItem()
                                 : window()->contentItem();
        QStringList problems = textLayoutProblems(root);
        // The product selector cuts a long article name with an ellipsis.
        problems.removeIf([](const QString &problem) { return problem.contains(QLatin1String(kLongArticle).left(30)); });
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }
    void closePopup(QObject *popup)
    {
        // The guard is taken before the close, because the popup may be destroyed by it and the
        // plain pointer would then dangle.
        const QPointer<QObject> watched(popup);
        QMetaObject::invokeMethod(popup, "close");
        EXPECT_TRUE(popupGone(watched));
    }

    std::optional<CompanyCardsView> view;
};

void addRows(CompanyCardsWorld &world)
{
    const auto database = world.database();
    awaitTask(database->insert(WarehouseStockItemsCompanion::insert(
        QStringLiteral("ESC01"), QString::fromLatin1(kLongArticle), QStringLiteral("kg"),
        {.companyCode = CompanyCardsWorld::kCompany})));
    awaitTask(database->insert(WarehouseStockItemsCompanion::insert(
        QStringLiteral("GEL02"), QStringLiteral("Gel insetticida per blatte"), QStringLiteral("g"),
        {.companyCode = CompanyCardsWorld::kCompany})));
    const auto activities = world.container.read(customActivityRepositoryProvider);
    // The three types cover the article cases: one found in the stock, one not found, and one with
    // no article.
    awaitTask(activities->create(CompanyCardsWorld::kCompany, QStringLiteral("Disinfezione ambienti alimentari"),
                                 QStringLiteral("ESC01")));
    // No stock item above has this code, which is how the type comes to point at an article that
    // is gone.
    awaitTask(activities->create(CompanyCardsWorld::kCompany, QStringLiteral("Trappole a colla"),
                                 QStringLiteral("OLD-99")));
    awaitTask(activities->create(CompanyCardsWorld::kCompany, QStringLiteral("Sopralluogo"), std::nullopt));
    // The radius has more decimals than the card shows: 150.25 appears as "150.3", the text the
    // test waits for.
    awaitTask(world.container.read(companyAttendanceSettingsRepositoryProvider)
                  ->save(CompanyCardsWorld::kCompany, true, 45.4642035, 9.189982, 150.25));
    // All seven percentages differ, so a value shown in the wrong field can be spotted in the
    // picture. The overtime one, 12.5, is the "12.50" awaited in the first field.
    awaitTask(world.container.read(companyPayrollSettingsRepositoryProvider)
                  ->save(CompanyCardsWorld::kCompany, {.nightPercent = 25,
                                                       .holidayPercent = 30,
                                                       .nightHolidayPercent = 50,
                                                       .overtimePercent = 12.5,
                                                       .nightOvertimePercent = 35,
                                                       .holidayOvertimePercent = 40,
                                                       .nightHolidayOvertimePercent = 62.75}));
}

// An empty deletion gives a license with nothing scheduled, a date one with the deletion pending.
// The fixed id makes a second call update the same row instead of adding another, which is how the
// test moves the card from one state to the other.
void addLicense(CompanyCardsWorld &world, std::optional<QDateTime> deletion)
{
    CompanyLicensesCompanion::InsertOptions options;
    options.id = 1000;
    options.deletionScheduledFor = deletion;
    awaitTask(world.database()->insertOrUpdate(CompanyLicensesCompanion::insert(
        CompanyCardsWorld::kCompany, QStringLiteral("Acme Disinfestazioni S.r.l."),
        QDateTime(QDate(2025, 1, 1), QTime(8, 0)), options)));
}

TEST_F(CompanyCardsRenderTest, CardsAndDialogsInGermanAndItalian)
{
    // Declared outside the loops, so the check at the end covers the warnings of all the languages
    // and sizes.
    MessageCapture capture;
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            // A new world for each pass: the rows added in the second half of one pass would
            // otherwise fill the cards that the next one needs empty.
            CompanyCardsWorld world;
            // A full name reads, for example, "settings-company-de-1280x800-gps-empty".
            const QString prefix =
                QStringLiteral("settings-company-") + language + QLatin1Char('-') + sizeName(size) + QLatin1Char('-');
            addLicense(world, std::nullopt);
            show(world, language, size);
            // The license arrives asynchronously, so the deletion card is not pictured before its
            // row is there.
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->deletion->hasRow(); }));
            shot(QStringLiteral("gps"), prefix + QStringLiteral("gps-empty"));
            shot(QStringLiteral("payroll"), prefix + QStringLiteral("payroll-empty"));
            shot(QStringLiteral("activities"), prefix + QStringLiteral("activities-empty"));
            shot(QStringLiteral("deletion"), prefix + QStringLiteral("deletion"));

            // The confirmation, with a code typed that does not match.
            view->deletion->request();
            QObject *confirm = waitForPopup(window(), QStringLiteral("confirmDeletionDialog"));
            ASSERT_TRUE(confirm);
            shot(QStringLiteral("deletion"), prefix + QStringLiteral("deletion-confirm"), confirm);
            closePopup(confirm);

            // A validation message over the geofence card.
            view->gps->setEnabled(true);
            // The check is on but no coordinates are set, so the save ends in the message asking
            // for the location.
            view->gps->save();
            window()->setProperty("card", QStringLiteral("gps"));
            // Taken without shot(), so the layout check does not run here; the next line checks
            // the message itself.
            saveRender(window(), prefix + QStringLiteral("gps-set-location"));
            expectSnackBarOnTop(window(), world.texts().attendanceGpsSetLocation());
            // Hidden at once, so the message does not lie over the pictures that follow.
            world.messenger.hideCurrentSnackBar();

            // Filled cards in a fresh view (the fields fill once).
            addRows(world);
            // Same row as before, now with a date, which turns the card to its scheduled state.
            addLicense(world, QDateTime(QDate(2026, 4, 9), QTime(3, 0)));
            show(world, language, size);
            // Each of the four cards has its own condition, since their data may arrive in any
            // order and a picture taken too early would show a card half filled.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return view->activities->types()->count() == 3 && view->deletion->scheduled() &&
                       view->gps->radius() == QStringLiteral("150.3") && view->payroll->fields().first() == "12.50";
            }));
            shot(QStringLiteral("gps"), prefix + QStringLiteral("gps"));
            shot(QStringLiteral("payroll"), prefix + QStringLiteral("payroll"));
            shot(QStringLiteral("activities"), prefix + QStringLiteral("activities"));
            shot(QStringLiteral("deletion"), prefix + QStringLiteral("deletion-scheduled"));

            window()->setProperty("card", QStringLiteral("activities"));
            // The id is read from the row, so the test does not depend on the number the database
            // gave it.
            view->activities->edit(view->activities->types()->rows().first().value("id").toLongLong());
            QObject *dialog = waitForPopup(window(), QStringLiteral("customActivityDialog"));
            ASSERT_TRUE(dialog);
            shot(QStringLiteral("activities"), prefix + QStringLiteral("activity-dialog-edit"), dialog);
            closePopup(dialog);
            // An id of 0 opens the dialog for a new type. Its name is blank, so saving shows the
            // required message and the dialog stays open.
            view->activities->edit(0);
            dialog = waitForPopup(window(), QStringLiteral("customActivityDialog"));
            ASSERT_TRUE(dialog);
            // The button is searched for inside this popup only, not in the whole window.
            click(window(), findItem(dialog->property("contentItem").value<QQuickItem *>()->parentItem(),
                                     QStringLiteral("customActivitySave")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return shows(window(), QStringLiteral("customActivityError")); }));
            shot(QStringLiteral("activities"), prefix + QStringLiteral("activity-dialog-required"), dialog);
            closePopup(dialog);
            // This only opens the confirmation. It is closed without confirming, so the type
            // stays.
            view->activities->remove(view->activities->types()->rows().first().value("id").toLongLong());
            QObject *remove = waitForPopup(window(), QStringLiteral("customActivityRemoveDialog"));
            ASSERT_TRUE(remove);
            shot(QStringLiteral("activities"), prefix + QStringLiteral("activity-remove"), remove);
            closePopup(remove);
            // The view must go before the world it was built on, which ends with this pass.
            view.reset();
        }
    }
    EXPECT_TRUE(capture.qmlWarnings().isEmpty()) << capture.qmlWarnings().join('\n').toStdString();
}

} // namespace
