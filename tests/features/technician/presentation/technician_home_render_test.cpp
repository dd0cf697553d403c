// The technician's home rendered under a virtual X server with the Material
// style, at a desktop and a phone size, in every language (pictures of German
// and Italian written to <build>/renders/): the bar over today's list with a
// completed job, a job in progress and one without address; the reports in
// the three approval colours; the month with a five-job day; the day sheet
// with jobs and empty; the attendance section; empty today and reports
// lists; the month's chips on a phone, the client alone in whole words, and
// on a desktop. Every text shows whole and apart from the others; a chip's line is
// cut with an ellipsis by design. Snack bars stand above the bottom bar and
// above an open sheet.
#include "technician_home_window.h"

#include "features/technician/presentation/screens/technician_sections.h"

#include "support/month_chip_check.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

using namespace render_support;
using namespace technician_home_testing;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

const QStringList kLanguages{"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};
const QSize kSizes[] = {QSize(1280, 900), QSize(390, 844)};

QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

class TechnicianHomeRenderTest : public ::testing::TestWithParam<QString> {
protected:
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void TearDown() override
    {
        view.reset();
        world.reset();
    }

    void fill()
    {
        using S = ReportApprovalStatus;
        world->add({.clientName = QStringLiteral("Hotel Miramare"),
                    .clientAddress = QStringLiteral("Lungomare Augusto 4, Rimini"),
                    .scheduledAt = at(2026, 3, 18, 8, 0),
                    .status = InterventionStatus::completed,
                    .approvalStatus = S::pendingApproval,
                    .completedAt = at(2026, 3, 18, 9, 10)});
        world->add({.clientName = QStringLiteral("Pizzeria Da Mario"),
                    .clientAddress = QStringLiteral("Via Dante Alighieri 7, Milano"),
                    .scheduledAt = at(2026, 3, 18, 11, 0)});
        world->add(
            {.clientName = QStringLiteral("Condominio Aurora"), .scheduledAt = at(2026, 3, 18, 14, 0)});
        world->add({.clientName = QStringLiteral("Panificio Verdi"),
                    .clientAddress = QStringLiteral("Corso Garibaldi 12, Monza"),
                    .scheduledAt = at(2026, 3, 18, 16, 30),
                    .approvalStatus = S::approved});
        world->add({.clientName = QStringLiteral("Scuola Primaria Manzoni"),
                    .clientAddress = QStringLiteral("Piazza Manzoni 1, Lecco"),
                    .scheduledAt = at(2026, 3, 18, 17, 30)});
        // Completed today by the technician, scheduled earlier in the week.
        world->add({.clientName = QStringLiteral("Rossi Alimentari Srl"),
                    .scheduledAt = at(2026, 3, 16, 8, 0),
                    .status = InterventionStatus::completed,
                    .approvalStatus = S::approved,
                    .completedAt = at(2026, 3, 18, 7, 45)});
        world->add({.clientName = QStringLiteral("Bianchi Spa"),
                    .scheduledAt = at(2026, 3, 17, 15, 0),
                    .status = InterventionStatus::completed,
                    .completedAt = at(2026, 3, 18, 8, 20)});
        world->scheduled(QStringLiteral("Farmacia Centrale"), at(2026, 3, 10, 9, 0), S::approved);
        world->scheduled(QStringLiteral("Ristorante Il Faro"), at(2026, 3, 24, 10, 30));
        world->scheduled(QStringLiteral("Bianchi Spa"), at(2026, 2, 26, 9, 0));
    }
    void show(QSize size)
    {
        view.reset();
        view.emplace(*world, size);
        ASSERT_TRUE(view->waitForHome());
    }
    // Shows the section and waits until its page is still.
    void select(int index)
    {
        click(view->window, view->navEntry(index));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->section(index) && view->section(index)->isVisible(); }));
    }
    bool pictured() const { return GetParam() == QStringLiteral("de") || GetParam() == QStringLiteral("it"); }
    // Pictures German and Italian; checks the texts under `root` in every
    // language.
    void look(QQuickItem *root, const QString &name)
    {
        ASSERT_TRUE(waitUntilSettled(view->window));
        if (pictured()) {
            saveRender(view->window, name + QLatin1Char('_') + GetParam());
        }
        QStringList problems;
        for (const QString &problem : textLayoutProblems(root)) {
            // The time of a chip always shows whole.
            const bool chipCut = (problem.startsWith(QStringLiteral("eventChipText")) ||
                                  problem.startsWith(QStringLiteral("eventChipClient"))) &&
                                 problem.contains(QStringLiteral("cut off"));
            // In a phone's cell the client's name shows its start under the
            // whole time; the day's sheet shows it whole.
            const bool clientStump = problem.startsWith(QStringLiteral("eventChipClient")) &&
                                     problem.contains(QStringLiteral("stump"));
            if (!chipCut && !clientStump) {
                problems.append(problem);
            }
        }
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << " " << GetParam().toStdString() << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }

    std::optional<TechnicianHomeWorld> world;
    std::optional<TechnicianHomeView> view;
};

TEST_P(TechnicianHomeRenderTest, TodayReportsTheMonthAndTheDaySheet)
{
    world.emplace(QDate(2026, 3, 18), QTime(10, 0), GetParam());
    fill();
    for (const QSize size : kSizes) {
        const QString suffix = QLatin1Char('_') + sizeName(size);
        ASSERT_NO_FATAL_FAILURE(show(size));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->in(0, QStringLiteral("interventionCard4")) != nullptr; }));
        look(view->window->contentItem(), QStringLiteral("technician_today") + suffix);

        ASSERT_NO_FATAL_FAILURE(select(2));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->in(2, QStringLiteral("interventionCard2")) != nullptr; }));
        look(view->window->contentItem(), QStringLiteral("technician_reports") + suffix);

        ASSERT_NO_FATAL_FAILURE(select(1));
        QQuickItem *busyDay = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            busyDay = findItem(view->section(1), QStringLiteral("dayCell:2026-03-18"));
            return busyDay && findItem(busyDay, QStringLiteral("dayMore"));
        }));
        look(view->window->contentItem(), QStringLiteral("technician_calendar") + suffix);

        QObject *sheet = view->daySheet();
        click(view->window, busyDay);
        ASSERT_TRUE(QTest::qWaitFor([&] { return TechnicianHomeView::isOpen(sheet); }));
        ASSERT_TRUE(findItem(TechnicianHomeView::popupItem(sheet), QStringLiteral("daySheetRow4")));
        look(TechnicianHomeView::popupItem(sheet), QStringLiteral("technician_day_sheet") + suffix);
        QMetaObject::invokeMethod(sheet, "close");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));

        click(view->window, findItem(view->section(1), QStringLiteral("dayCell:2026-03-19")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return TechnicianHomeView::isOpen(sheet); }));
        look(TechnicianHomeView::popupItem(sheet), QStringLiteral("technician_day_sheet_empty") + suffix);
        QMetaObject::invokeMethod(sheet, "close");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));

        // The campaigns section, empty: both headings with their hints. It
        // sits behind the bar's overflow entry, so it is selected directly.
        view->home->select(3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->section(3) && view->section(3)->isVisible(); }));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->in(3, QStringLiteral("larvicideHeading")) != nullptr; }));
        look(view->window->contentItem(), QStringLiteral("technician_campaigns") + suffix);

        // The attendance section under its own top bar, above the home's bar,
        // whose own entry it keeps at every width.
        const int attendance = technicianScreenIndexOf(TechnicianScreenId::presenze).value();
        ASSERT_NO_FATAL_FAILURE(select(attendance));
        EXPECT_TRUE(view->navEntry(attendance)->property("highlighted").toBool());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->in(attendance, QStringLiteral("clockButton")) != nullptr; }));
        look(view->window->contentItem(), QStringLiteral("technician_attendance") + suffix);
        // The next window opens on the first section.
        view->home->select(0);
    }
}

TEST_P(TechnicianHomeRenderTest, EmptyTodayAndReports)
{
    world.emplace(QDate(2026, 3, 18), QTime(10, 0), GetParam());
    for (const QSize size : kSizes) {
        const QString suffix = QLatin1Char('_') + sizeName(size);
        ASSERT_NO_FATAL_FAILURE(show(size));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->in(0, QStringLiteral("listEmpty"))->isVisible(); }));
        look(view->window->contentItem(), QStringLiteral("technician_today_empty") + suffix);
        ASSERT_NO_FATAL_FAILURE(select(2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->in(2, QStringLiteral("listEmpty"))->isVisible(); }));
        look(view->window->contentItem(), QStringLiteral("technician_reports_empty") + suffix);
        view->home->select(0);
    }
}

// On a phone a chip shows its client alone, broken between words only; on a
// desktop the time before the client on one line.
TEST_P(TechnicianHomeRenderTest, TheMonthsChipsOnAPhoneAndADesktop)
{
    world.emplace(QDate(2026, 3, 18), QTime(10, 0), GetParam());
    fill();
    const struct {
        const char *day;
        QString client;
    } chips[] = {
        {"2026-02-26", "Bianchi Spa"},          {"2026-03-10", "Farmacia Centrale"},
        {"2026-03-16", "Rossi Alimentari Srl"}, {"2026-03-18", "Hotel Miramare"},
        {"2026-03-24", "Ristorante Il Faro"},
    };
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        const bool phone = size.width() < 600;
        ASSERT_NO_FATAL_FAILURE(show(size));
        ASSERT_NO_FATAL_FAILURE(select(1));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QQuickItem *busyDay = findItem(view->section(1), QStringLiteral("dayCell:2026-03-18"));
            return busyDay && findItem(busyDay, QStringLiteral("dayMore"));
        }));
        look(view->window->contentItem(), QStringLiteral("technician_month_") + sizeName(size));
        for (const auto &c : chips) {
            SCOPED_TRACE(std::string(c.day) + (phone ? " phone" : " desktop"));
            expectMonthChip(findItem(view->section(1), QStringLiteral("dayCell:") + QLatin1String(c.day)),
                            c.client, phone);
        }
        view->home->select(0);
    }
}

// A snack bar stands above the bottom bar, never over it, at both sizes; and
// above the day sheet while it is open.
TEST_P(TechnicianHomeRenderTest, SnackBarsStandAboveTheBottomBarAndTheDaySheet)
{
    if (!pictured()) {
        GTEST_SKIP() << "pictured in German and Italian";
    }
    world.emplace(QDate(2026, 3, 18), QTime(10, 0), GetParam());
    const QString message = world->localizer.catalogue().interventionCallFailed(QStringLiteral("+39 02 5551234"));
    for (const QSize size : kSizes) {
        const QString suffix = QLatin1Char('_') + sizeName(size) + QLatin1Char('_') + GetParam();
        ASSERT_NO_FATAL_FAILURE(show(size));
        QQuickItem *bar = item(view->window, QStringLiteral("technicianNavBar"));
        ASSERT_TRUE(bar);
        view->messenger.showSnackBar(message);
        expectSnackBarOnTop(view->window, message, bar->height());
        saveRender(view->window, QStringLiteral("technician_snack_bar") + suffix);
        view->messenger.hideCurrentSnackBar();

        ASSERT_NO_FATAL_FAILURE(select(1));
        QObject *sheet = view->daySheet();
        QQuickItem *day = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (day = findItem(view->section(1), QStringLiteral("dayCell:2026-03-19"))); }));
        click(view->window, day);
        ASSERT_TRUE(QTest::qWaitFor([&] { return TechnicianHomeView::isOpen(sheet); }));
        view->messenger.showSnackBar(message);
        expectSnackBarOnTop(view->window, message, bar->height());
        saveRender(view->window, QStringLiteral("technician_snack_bar_over_sheet") + suffix);
        view->messenger.hideCurrentSnackBar();
        QMetaObject::invokeMethod(sheet, "close");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
        view->home->select(0);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TechnicianHomeRenderTest, ::testing::ValuesIn(kLanguages),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace
