// The office shell and the calendar rendered under a virtual X server with
// the Material style, in every language (pictures of German and Italian
// written to <build>/renders/): the shell wide (sidebar) and narrow (bottom
// bar) over a month with a five-job day and the three status colours, a
// cell hovered by a dragged chip, the scheduling dialog with the QR note,
// the day dialog filled and empty, and the event dialog of an intervention
// whose technician was deactivated; the month on a phone, whose chips show
// the client alone in whole words, and on a desktop. Every text shows whole
// and apart from the others; a chip's line is cut with an ellipsis by
// design.
#include "core/theme/app_colors.h"
#include "office_screens_window.h"

#include "support/fake_clock.h"
#include "support/month_chip_check.h"
#include "support/text_layout_check.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

using namespace render_support;

namespace {

QDateTime at(int d, int h, int min, int month = 3)
{
    return QDateTime(QDate(2026, month, d), QTime(h, min));
}

const QStringList kLanguages{"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};
const QSize kWide(1280, 820);
const QSize kNarrow(420, 860);

class OfficeScreensRenderTest : public ::testing::TestWithParam<QString> {
protected:
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void SetUp() override
    {
        world.emplace(GetParam());
        world->addClient(QStringLiteral("Rossi Srl"), true);
        world->addClient(QStringLiteral("Bianchi Spa"));
        world->addTechnician(QStringLiteral("Anna Gialli"));
        world->addTechnician(QStringLiteral("Luca Verdi"));
        world->addTechnician(QStringLiteral("Marco Neri"), false);
        using S = ReportApprovalStatus;
        world->addIntervention(QStringLiteral("Rossi Srl"), at(18, 8, 0), S::notSubmitted,
                               QStringLiteral("Anna Gialli"), QStringLiteral("Citofonare al custode"));
        world->addIntervention(QStringLiteral("Bianchi Spa"), at(18, 9, 30), S::pendingApproval,
                               QStringLiteral("Luca Verdi"));
        world->addIntervention(QStringLiteral("Hotel Miramare"), at(18, 11, 0), S::approved,
                               QStringLiteral("Anna Gialli"));
        world->addIntervention(QStringLiteral("Pizzeria Da Mario"), at(18, 14, 0));
        world->addIntervention(QStringLiteral("Condominio Aurora"), at(18, 16, 30));
        world->addIntervention(QStringLiteral("Panificio Verdi"), at(10, 9, 0), S::approved);
        world->addIntervention(QStringLiteral("Scuola Primaria"), at(12, 10, 30), S::pendingApproval);
        world->addIntervention(QStringLiteral("Rossi Srl"), at(23, 8, 30), S::notSubmitted,
                               QStringLiteral("Marco Neri"),
                               QStringLiteral("Controllare le esche del magazzino"));
        world->addIntervention(QStringLiteral("Bianchi Spa"), at(27, 9, 0, 2));
    }
    void TearDown() override
    {
        view.reset();
        world.reset();
    }

    void show(QSize size)
    {
        view.reset();
        view.emplace(*world, size);
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
        ASSERT_TRUE(view->waitForCell(QStringLiteral("2026-03-18")));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return findItem(view->cell(QStringLiteral("2026-03-18")), QStringLiteral("dayMore")); }));
        ASSERT_TRUE(waitUntilSettled(view->window));
    }
    bool pictured() const { return GetParam() == QStringLiteral("de") || GetParam() == QStringLiteral("it"); }
    // Pictures German and Italian; checks the texts under `root` in every
    // language. A chip's line is cut with an ellipsis by design, and the
    // floating button stands over the grid.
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
            const bool underButton = problem.contains(QStringLiteral("newInterventionLabel"));
            if (!chipCut && !clientStump && !underButton) {
                problems.append(problem);
            }
        }
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << " " << GetParam().toStdString() << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }
    QQuickItem *windowRoot() const { return view->window->contentItem(); }
    QQuickItem *popupItem(QObject *dialog) const
    {
        QQuickItem *at = dialog ? dialog->property("contentItem").value<QQuickItem *>() : nullptr;
        while (at && !at->inherits("QQuickPopupItem")) {
            at = at->parentItem();
        }
        EXPECT_TRUE(at);
        return at;
    }

    FakeClock clock{at(18, 10, 0)};
    std::optional<OfficeScreenWorld> world;
    std::optional<OfficeScreensView> view;
};

TEST_P(OfficeScreensRenderTest, ShellWideAndNarrowOverAMonth)
{
    ASSERT_NO_FATAL_FAILURE(show(kWide));
    EXPECT_TRUE(item(view->window, QStringLiteral("sidebar"))->isVisible());
    // The floating button is navy, as every other.
    EXPECT_EQ(buttonFill(item(view->window, QStringLiteral("newInterventionButton"))),
              QColor::fromRgba(AppColors::navy));
    look(windowRoot(), QStringLiteral("office_shell_wide"));

    ASSERT_NO_FATAL_FAILURE(show(kNarrow));
    EXPECT_TRUE(item(view->window, QStringLiteral("bottomBar"))->isVisible());
    look(windowRoot(), QStringLiteral("office_shell_narrow"));
}

// On a phone a chip shows its client alone, broken between words only; on a
// desktop the time before the client on one line.
TEST_P(OfficeScreensRenderTest, TheMonthsChipsOnAPhoneAndADesktop)
{
    const struct {
        const char *day;
        QString client;
    } chips[] = {
        {"2026-02-27", "Bianchi Spa"}, {"2026-03-10", "Panificio Verdi"}, {"2026-03-12", "Scuola Primaria"},
        {"2026-03-18", "Rossi Srl"},   {"2026-03-23", "Rossi Srl"},
    };
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        const bool phone = size.width() < 600;
        ASSERT_NO_FATAL_FAILURE(show(size));
        look(windowRoot(), QStringLiteral("office_calendar_%1x%2").arg(size.width()).arg(size.height()));
        for (const auto &c : chips) {
            SCOPED_TRACE(std::string(c.day) + (phone ? " phone" : " desktop"));
            expectMonthChip(view->cell(QLatin1String(c.day)), c.client, phone);
        }
    }
}

TEST_P(OfficeScreensRenderTest, ACellHoveredByADraggedChip)
{
    ASSERT_NO_FATAL_FAILURE(show(kWide));
    QQuickItem *chip = view->chip(QStringLiteral("2026-03-12"));
    QQuickItem *target = view->cell(QStringLiteral("2026-03-19"));
    view->dragOver(chip, target);
    EXPECT_TRUE(target->property("hovered").toBool());
    if (pictured()) {
        saveRender(view->window, QStringLiteral("office_calendar_drag_hover_") + GetParam());
    }
    // Released on its own day: nothing moves.
    view->release(view->cell(QStringLiteral("2026-03-12")));
}

TEST_P(OfficeScreensRenderTest, TheSchedulingDialogWithTheQrNote)
{
    for (const QSize size : {kWide, kNarrow}) {
        ASSERT_NO_FATAL_FAILURE(show(size));
        click(view->window, item(view->window, QStringLiteral("newInterventionButton")));
        QObject *dialog = view->openDialog(QStringLiteral("scheduleDialog"));
        ASSERT_TRUE(dialog);
        // Rossi Srl asks for a QR code at each station.
        dialog->property("model").value<QObject *>()->setProperty("clientIndex", 1);
        QQuickItem *note = findItem(popupItem(dialog), QStringLiteral("scheduleQrNote"));
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->isVisible());
        look(popupItem(dialog), size == kWide ? QStringLiteral("office_schedule_dialog")
                                              : QStringLiteral("office_schedule_dialog_narrow"));
    }
}

TEST_P(OfficeScreensRenderTest, TheDayDialogFilledAndEmpty)
{
    ASSERT_NO_FATAL_FAILURE(show(kWide));
    click(view->window, view->cell(QStringLiteral("2026-03-18")));
    QObject *filled = view->openDialog(QStringLiteral("dayDetailDialog"));
    ASSERT_TRUE(filled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(popupItem(filled), QStringLiteral("dayTileEdit")); }));
    look(popupItem(filled), QStringLiteral("office_day_dialog"));
    click(view->window, item(view->window, QStringLiteral("dayDetailClose")));
    ASSERT_TRUE(OfficeScreensView::waitClosed(filled));

    ASSERT_NO_FATAL_FAILURE(show(kNarrow));
    click(view->window, view->cell(QStringLiteral("2026-03-25")));
    QObject *empty = view->openDialog(QStringLiteral("dayDetailDialog"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(item(view->window, QStringLiteral("dayDetailEmpty"))->isVisible());
    look(popupItem(empty), QStringLiteral("office_day_dialog_empty_narrow"));
}

TEST_P(OfficeScreensRenderTest, TheEventDialogOfADeactivatedTechnician)
{
    ASSERT_NO_FATAL_FAILURE(show(kWide));
    click(view->window, view->cell(QStringLiteral("2026-03-23")));
    ASSERT_TRUE(view->openDialog(QStringLiteral("dayDetailDialog")));
    QQuickItem *edit = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (edit = findItem(view->window, QStringLiteral("dayTileEdit"))); }));
    click(view->window, edit);
    QObject *dialog = view->openDialog(QStringLiteral("eventDialog"));
    ASSERT_TRUE(dialog);
    QQuickItem *technician = findItem(popupItem(dialog), QStringLiteral("eventTechnician"));
    ASSERT_TRUE(technician);
    EXPECT_EQ(technician->property("displayText").toString(),
              world->localizer.catalogue().scheduleInactiveTechnician(QStringLiteral("Marco Neri")));
    look(popupItem(dialog), QStringLiteral("office_event_dialog"));
}

INSTANTIATE_TEST_SUITE_P(Languages, OfficeScreensRenderTest, ::testing::ValuesIn(kLanguages),
                         [](const auto &info) { return info.param.toStdString(); });

} // namespace
