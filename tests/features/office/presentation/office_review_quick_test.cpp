// The office's review sections driven in a Qt Quick window with the mouse
// and keys: a blank change request stores the default note and the card
// shows it, cancel writes nothing, approve takes the card away; a group's
// period filters its rows while its count stays, and clear brings them back;
// delete asks first; the day, week and month chips; 10 June picked as the end
// gives the bound 11 June and shows 10 June; the reimbursed switch changes the
// card's badge.
#include "core/theme/app_colors.h"
#include "office_review_window.h"

#include "l10n/generated/app_localizations.h"
#include "support/fake_clock.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

using namespace render_support;

namespace {

// Makes the call before main starts the tests; the pointer itself is not used.
const auto *const themeEnvironment = addThemeEnvironment();

// A test adds rows to the world, opens one section with show and then works through the window,
// checking both what is visible and what is stored. The members are declared in the order they
// depend on each other: the clock, the world, the rows, and last the view, which uses the world.
class OfficeReviewQuickTest : public ::testing::Test {
protected:
    // Has to be called before window() or any helper that uses it, since the view does not exist
    // until then. Its ASSERTs return from this function only, not from the test.
    void show(const QString &section)
    {
        view.emplace(world, QSize(1000, 900), section);
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    }
    // Closes the window while the world and the clock still exist.
    void TearDown() override { view.reset(); }

    QQuickWindow *window() const { return view->window; }
    // Waits for the item of that name to be shown and the page to settle.
    QQuickItem *shown(const QString &name) { return waitUntilShown(window(), name); }
    // Searches below the parent only, which keeps equal names in different cards or fields apart.
    // A missing item is recorded as a failure and null is returned, so a caller that reads a
    // property right away relies on the item being there.
    QQuickItem *in(QQuickItem *parent, const QString &name)
    {
        QQuickItem *found = findItem(parent, name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // An item that still exists but is hidden counts as gone. The result is false if it is still
    // visible after 5 seconds.
    bool gone(const QString &name)
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *found = findItem(window(), name);
                return !found || !found->isVisible();
            },
            5000);
    }
    // Picks a day in the open picker of that name and confirms it.
    void pickDay(const QString &picker, const QString &isoDay)
    {
        QObject *dialog = view->openPopup(picker);
        ASSERT_TRUE(dialog);
        // The day is found by its date, as in "datePickerDay:2026-03-01". There is no paging
        // through the months, so the day must be in view when the picker opens.
        click(window(), shown(QStringLiteral("datePickerDay:") + isoDay));
        const QObject *pickerModel = dialog->property("model").value<QObject *>();
        // Checked before confirming, so a click that missed the day fails here and not later as a
        // wrong period.
        ASSERT_EQ(pickerModel->property("selectedDate").toString(), isoDay);
        click(window(), shown(QStringLiteral("datePickerConfirm")));
        EXPECT_TRUE(OfficeReviewView::waitHidden(dialog));
    }
    const AppLocalizations &texts() const { return world.localizer.catalogue(); }

    // Declared first so that the fixed time is in place before the world is built.
    FakeClock clock{OfficeReviewRows::at(3, 15, 10)};
    OfficeScreenWorld world;
    OfficeReviewRows rows;
    // Optional because the section to open is known only when show is called, and rows are usually
    // added before that.
    std::optional<OfficeReviewView> view;
};

TEST_F(OfficeReviewQuickTest, RequestChangesCancelAndApprove)
{
    rows.addApprovals(world);
    show(QStringLiteral("approvals"));
    // The cards are named by the id of their report, so the test finds its own card whatever the
    // order.
    const QString card = QStringLiteral("approvalCard:") + QString::number(rows.bare);
    ASSERT_TRUE(shown(card));
    // The box exists in the card but is hidden, because this report has no earlier request.
    EXPECT_FALSE(in(shown(card), QStringLiteral("approvalChangeRequest"))->isVisible());

    // Cancel writes nothing.
    click(window(), in(shown(card), QStringLiteral("approvalRequestChanges")));
    QObject *dialog = view->openPopup(QStringLiteral("requestChangesDialog"));
    ASSERT_TRUE(dialog);
    click(window(), OfficeReviewView::inPopup(dialog, QStringLiteral("requestChangesCancel")));
    EXPECT_TRUE(OfficeReviewView::waitHidden(dialog));
    // That nothing happens cannot be waited for. The pause gives a mistaken write time to arrive
    // before the database is read.
    QTest::qWait(200);
    EXPECT_EQ(world.intervention(rows.bare)->rejectionNote, std::nullopt);

    // Blanks only: the default note.
    click(window(), in(shown(card), QStringLiteral("approvalRequestChanges")));
    // The popup is looked up again for the second opening; the pointer from the first one is not
    // used further.
    dialog = view->openPopup(QStringLiteral("requestChangesDialog"));
    ASSERT_TRUE(dialog);
    QQuickItem *note = OfficeReviewView::inPopup(dialog, QStringLiteral("requestChangesNote"));
    // The click gives the note field the focus, which the key presses need.
    click(window(), note);
    // Two blanks make a text that is not empty in length but has no content, a case that a plain
    // test for an empty text would let through.
    QTest::keyClick(window(), Qt::Key_Space);
    QTest::keyClick(window(), Qt::Key_Space);
    click(window(), OfficeReviewView::inPopup(dialog, QStringLiteral("requestChangesConfirm")));
    EXPECT_TRUE(OfficeReviewView::waitHidden(dialog));
    // The write runs on after the dialog has closed, so the note is waited for before its text is
    // compared.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return world.intervention(rows.bare)->rejectionNote.has_value(); }, 5000));
    EXPECT_EQ(world.intervention(rows.bare)->rejectionNote, texts().approvalsDefaultNote());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Card and text are looked up anew at each poll, because the change of the report may
            // replace the card's items.
            QQuickItem *box = findItem(window(), card);
            QQuickItem *text = box ? findItem(box, QStringLiteral("approvalChangeRequestText")) : nullptr;
            return text && text->isVisible() &&
                   text->property("text").toString() ==
                       texts().approvalsPreviousChanges(texts().approvalsDefaultNote());
        },
        5000));

    // Approve: the report leaves the list.
    click(window(), in(shown(card), QStringLiteral("approvalApprove")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return world.intervention(rows.bare)->approvalStatus == ReportApprovalStatus::approved; },
        5000));
    EXPECT_TRUE(gone(card));
    // The other report must still be listed; an empty or broken list would also make the first
    // card disappear.
    EXPECT_TRUE(shown(QStringLiteral("approvalCard:") + QString::number(rows.withRequest)));
}

TEST_F(OfficeReviewQuickTest, AGroupsPeriodFiltersItsRowsAndDeleteAsksFirst)
{
    rows.addArchive(world);
    show(QStringLiteral("reports"));
    const QString group = QStringLiteral("reportGroup:") + QString::number(rows.clientA);
    // The click on the header opens the group so that its rows can be seen.
    click(window(), in(shown(group), QStringLiteral("groupHeader")));
    // Counts what the user sees, not what the model holds: it takes the row ids of this client's
    // group from the model and counts those whose item is found and visible. A row in the model
    // without a visible item does not count.
    const auto rowCount = [&] {
        QQuickItem *tile = findItem(window(), group);
        int count = 0;
        for (const QVariant &entry : view->reports->groups()->list()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("key")) == QString::number(rows.clientA)) {
                for (const QVariant &row : map.value(QStringLiteral("rows")).toList()) {
                    QQuickItem *shownRow =
                        findItem(tile, QStringLiteral("reportRow:") +
                                           row.toMap().value(QStringLiteral("id")).toString());
                    count += shownRow && shownRow->isVisible() ? 1 : 0;
                }
            }
        }
        return count;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount() == 3; }, 5000));

    // Both period fields contain an item named dateFieldBox, so the search goes first to the
    // group, then to the field, then to the box.
    click(window(), in(in(shown(group), QStringLiteral("periodFrom")), QStringLiteral("dateFieldBox")));
    pickDay(QStringLiteral("reportsPeriodPicker"), QStringLiteral("2026-03-01"));
    click(window(), in(in(shown(group), QStringLiteral("periodTo")), QStringLiteral("dateFieldBox")));
    pickDay(QStringLiteral("reportsPeriodPicker"), QStringLiteral("2026-03-10"));
    // 18:00 of 10 March stays; 00:00 of 11 March and February go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount() == 1; }, 5000));
    // The header still says 3 while one row is visible: the filter acts on the rows and not on the
    // group's total.
    EXPECT_EQ(in(shown(group), QStringLiteral("groupCount"))->property("text").toString(),
              texts().reportsCount(3));
    // The field shows the last day included, 10 March, and not the start of 11 March at which the
    // period ends.
    EXPECT_EQ(in(in(shown(group), QStringLiteral("periodTo")), QStringLiteral("dateFieldText"))
                  ->property("text")
                  .toString(),
              QStringLiteral("10/03/2026"));

    click(window(), in(shown(group), QStringLiteral("periodClear")));
    // Without the period all three rows are back, so filtering had not removed any.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount() == 3; }, 5000));

    // Delete asks first; cancel keeps the report, delete removes it.
    const qint64 id = view->reports->groups()
                          ->list()
                          .first()
                          .toMap()
                          .value(QStringLiteral("rows"))
                          .toList()
                          .first()
                          .toMap()
                          .value(QStringLiteral("id"))
                          .toLongLong();
    // The id was taken from the first row of the first group, while the row is searched in this
    // client's group. The two must be the same group for the item to be found.
    QQuickItem *row = in(shown(group), QStringLiteral("reportRow:") + QString::number(id));
    click(window(), in(row, QStringLiteral("reportDelete")));
    QObject *question = view->openPopup(QStringLiteral("reportDeleteConfirmation"));
    ASSERT_TRUE(question);
    EXPECT_TRUE(world.intervention(id).has_value()) << "nothing goes before the answer";
    click(window(), OfficeReviewView::inPopup(question, QStringLiteral("confirmationCancel")));
    EXPECT_TRUE(OfficeReviewView::waitHidden(question));
    // Time for a mistaken deletion to happen before the report is looked for.
    QTest::qWait(200);
    EXPECT_TRUE(world.intervention(id).has_value());
    // Takes the first delete button in the group. It must belong to the same report as before,
    // since the wait below is for that id to disappear.
    click(window(), in(shown(group), QStringLiteral("reportDelete")));
    question = view->openPopup(QStringLiteral("reportDeleteConfirmation"));
    ASSERT_TRUE(question);
    // A filled orange Delete.
    EXPECT_EQ(buttonFill(OfficeReviewView::inPopup(question, QStringLiteral("confirmationConfirm"))),
              QColor::fromRgba(AppColors::accentOrange));
    click(window(), OfficeReviewView::inPopup(question, QStringLiteral("confirmationConfirm")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.intervention(id).has_value(); }, 5000));
    // Three rows less the deleted one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount() == 2; }, 5000));
}

TEST_F(OfficeReviewQuickTest, PresetsAPickedEndAndTheReimbursedSwitch)
{
    // Set before the section opens, because its first period is worked out from the current day:
    // the whole of June.
    clock.set(QDateTime(QDate(2026, 6, 17), QTime(10, 0))); // a Wednesday
    show(QStringLiteral("attendance"));
    const auto fieldText = [&](const QString &field) {
        return in(shown(field), QStringLiteral("dateFieldText"))->property("text").toString();
    };
    EXPECT_EQ(fieldText(QStringLiteral("attendanceFrom")), QStringLiteral("01/06/2026"));
    EXPECT_EQ(fieldText(QStringLiteral("attendanceTo")), QStringLiteral("30/06/2026"));
    // The expected first and last day for each chip on Wednesday 17 June 2026. The week runs from
    // Monday to Sunday, so it is 15 to 21 June; the month ends on the 30th.
    const struct {
        const char *chip;
        QString from;
        QString to;
    } presets[] = {
        {"day", QStringLiteral("17/06/2026"), QStringLiteral("17/06/2026")},
        {"week", QStringLiteral("15/06/2026"), QStringLiteral("21/06/2026")},
        {"month", QStringLiteral("01/06/2026"), QStringLiteral("30/06/2026")},
    };
    for (const auto &preset : presets) {
        click(window(), shown(QStringLiteral("periodChip:") + QLatin1String(preset.chip)));
        EXPECT_EQ(view->attendance->preset(), QLatin1String(preset.chip));
        EXPECT_EQ(fieldText(QStringLiteral("attendanceFrom")), preset.from) << preset.chip;
        EXPECT_EQ(fieldText(QStringLiteral("attendanceTo")), preset.to) << preset.chip;
    }

    click(window(), in(shown(QStringLiteral("attendanceTo")), QStringLiteral("dateFieldBox")));
    pickDay(QStringLiteral("attendancePeriodPicker"), QStringLiteral("2026-06-10"));
    // The end of the period is exclusive: picking 10 June stores midnight at the start of 11 June,
    // so all of 10 June is inside. The field takes the day off again and shows 10 June.
    EXPECT_EQ(view->attendance->period().to(), QDateTime(QDate(2026, 6, 11), QTime(0, 0)));
    // A period picked by hand no longer matches a chip, so the preset changes from month to
    // custom.
    EXPECT_EQ(view->attendance->preset(), QStringLiteral("custom"));
    EXPECT_EQ(fieldText(QStringLiteral("attendanceTo")), QStringLiteral("10/06/2026"));
    // Opened a second time to check the way back: the picker must select 10 June. Using the stored
    // bound as it is would select the 11th, and confirming again and again would move the end a
    // day further each time.
    click(window(), in(shown(QStringLiteral("attendanceTo")), QStringLiteral("dateFieldBox")));
    QObject *picker = view->openPopup(QStringLiteral("attendancePeriodPicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->property("model").value<QObject *>()->property("selectedDate").toString(),
              QStringLiteral("2026-06-10"))
        << "the end picker opens on the last day";
    // Closed without confirming, so the period is left as it was.
    QMetaObject::invokeMethod(picker, "close");
    EXPECT_TRUE(OfficeReviewView::waitHidden(picker));

    // The switch: the badge goes once the expense is marked.
    clock.set(OfficeReviewRows::at(3, 15, 10));
    rows.addAttendance(world);
    click(window(), shown(QStringLiteral("periodChip:month")));
    const QString card = QStringLiteral("summaryCard:") + QString::number(rows.mario);
    // The badge has to be visible before the switch is used, otherwise its absence at the end
    // would prove nothing.
    ASSERT_TRUE(in(shown(card), QStringLiteral("summaryToReimburse"))->isVisible());
    click(window(), shown(card));
    QObject *detail = view->openPopup(QStringLiteral("technicianDetail"));
    ASSERT_TRUE(detail);
    QQuickItem *expense = OfficeReviewView::inPopup(detail, QStringLiteral("detailExpense:") +
                                                                QString::number(rows.owedExpense));
    ASSERT_TRUE(expense);
    QQuickItem *toggle = in(expense, QStringLiteral("detailReimbursedSwitch"));
    // The expense starts as not reimbursed, so the click below turns the switch on.
    EXPECT_FALSE(toggle->property("checked").toBool());
    click(window(), toggle);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Reads the last summary in the list, so the technician with the owed expense has to
            // be the last one. The check for an empty list comes first because the list may be
            // empty while it is loaded again.
            const QList<TechnicianSummary> summaries = view->attendance->summaries();
            return !summaries.isEmpty() && summaries.last().toReimburseCents() == 0;
        },
        5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The expense is looked up again at each poll instead of using the pointer from before
            // the click, since the row may be built anew when the data changes.
            QQuickItem *now = OfficeReviewView::inPopup(detail, QStringLiteral("detailExpense:") +
                                                                    QString::number(rows.owedExpense));
            QQuickItem *label = now ? findItem(now, QStringLiteral("detailReimbursedLabel")) : nullptr;
            return label && label->property("text").toString() == texts().officeAttendanceReimbursed();
        },
        5000));
    click(window(), OfficeReviewView::inPopup(detail, QStringLiteral("detailClose")));
    EXPECT_TRUE(OfficeReviewView::waitHidden(detail));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QQuickItem *now = findItem(window(), card);
            // The badge is hidden, not removed, and the chevron is visible in the same card. Both
            // are required, so a card still being built does not pass.
            return now && !findItem(now, QStringLiteral("summaryToReimburse"))->isVisible() &&
                   findItem(now, QStringLiteral("summaryChevron"))->isVisible();
        },
        5000));
}

TEST_F(OfficeReviewQuickTest, ThePreviewButtonAndATapOnTheCardOpenThePreviewAndCloseClosesIt)
{
    rows.addApprovals(world);
    show(QStringLiteral("approvals"));
    const QString card = QStringLiteral("approvalCard:") + QString::number(rows.withRequest);
    // The cards are made anew while their activities load: wait for both.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The wait ends when there are two cards and the first one has its activities text, so
            // that the card is not replaced between finding it and clicking it.
            const QVariantList cards = view->approvals->cards()->list();
            return cards.size() == 2 &&
                   !cards[0].toMap().value(QStringLiteral("activitiesText")).toString().isEmpty();
        },
        5000));
    // Both ways in one window: the second round also shows that the preview opens again after it
    // was closed.
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "the preview button" : "a tap on the card");
        // Looked up anew in each round, so no item from before the last preview is used.
        QQuickItem *cardItem = shown(card);
        ASSERT_TRUE(cardItem);
        if (byButton) {
            click(window(), in(cardItem, QStringLiteral("approvalPreview")));
        } else {
            // Beside the client's name, away from the buttons.
            QTest::mouseClick(window(), Qt::LeftButton, {},
                              cardItem->mapToScene(QPointF(cardItem->width() * 0.6, 20)).toPoint());
        }
        QObject *dialog = view->openPopup(QStringLiteral("reportPreviewDialog"));
        ASSERT_TRUE(dialog);
        // The title carries the client's name, which shows that the preview belongs to the card
        // that was clicked.
        EXPECT_EQ(
            OfficeReviewView::inPopup(dialog, QStringLiteral("previewTitle"))->property("text").toString(),
            texts().previewTitle(QStringLiteral("Ristorante Da Mario S.r.l.")));
        click(window(), OfficeReviewView::inPopup(dialog, QStringLiteral("previewClose")));
        EXPECT_TRUE(OfficeReviewView::waitHidden(dialog));
    }
    // Read from the database after both rounds: the report is still waiting for approval.
    EXPECT_EQ(world.intervention(rows.withRequest)->approvalStatus, ReportApprovalStatus::pendingApproval)
        << "reading the report decides nothing";
}

} // namespace
