// The technicians and vehicles screens driven in a Qt Quick window with mouse
// and keys: the card's switch follows the stored value; the technician form
// is filled (hire date picked) and saved; a missing field shows the snack
// bar; a vehicle deadline is picked, cleared, picked again and saved; a
// technician is chosen in the drop-down; deleting through the confirmation
// closes both dialogs.
#include "core/theme/app_colors.h"
#include "master_data_window.h"

#include "l10n/generated/app_localizations.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QPointer>
#include <QQuickItem>

using namespace render_support;

namespace {

// Each test puts rows into the world, opens one section with show(), and then acts as a user
// would, by clicking and typing on items found by name. What the window displays is checked on its
// items, and what was saved is read back from the world. Dialogs open, close and redraw over
// several frames, so nearly every step waits for a state before the next one, and items are often
// looked up again instead of being kept. show() must come before the helpers that use the window.
const auto *const themeEnvironment = addThemeEnvironment();

// A fixed clock. The days picked below lie in this same month, because pickDay() does not turn the
// calendar's pages.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

class MasterDataQuickTest : public ::testing::Test {
protected:
    // Builds the view on the world as it stands. The helpers dereference the view without a check,
    // so they may be called only after this.
    void show(const QString &section)
    {
        view.emplace(world, QSize(1000, 900), section);
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    }
    // The view is built on the world, so the window is taken down while the world still exists.
    void TearDown() override { view.reset(); }

    QQuickWindow *window() const { return view->window; }
    // Waits for the item of that name to be shown.
    QQuickItem *shown(const QString &name) { return waitUntilShown(window(), name); }
    // Popups are plain QObjects and not items, so the item search does not find them. Gives null
    // when there is none.
    QObject *popupNamed(const QString &name) { return window()->findChild<QObject *>(name); }
    // Waits until the popup is hidden or gone (a form's dialog destroys
    // itself once closed).
    bool waitClosed(QPointer<QObject> popup)
    {
        // The QPointer turns null when the dialog destroys itself. A popup that was not found in
        // the first place also counts as closed.
        return QTest::qWaitFor([popup] { return !popup || !popup->property("visible").toBool(); }, 5000);
    }
    // Replaces what the field holds: the click gives it focus, and select-all with delete empties
    // it before the new text is typed.
    void typeInto(QQuickItem *field, const QString &text)
    {
        click(window(), field);
        ASSERT_TRUE(field->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Delete);
        for (const QChar c : text) {
            // Sends the character itself with no particular key, so signs such as "@" need no
            // matching key code or modifier.
            QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, c, Qt::NoModifier);
        }
    }
    // The text field inside a form field of that name.
    QQuickItem *input(QQuickItem *formField)
    {
        // Looks at direct children only. Without a match it records a failure and returns null.
        for (QQuickItem *child : formField->childItems()) {
            if (child->inherits("QQuickTextField")) {
                return child;
            }
        }
        ADD_FAILURE() << "no text field";
        return nullptr;
    }
    // The text shown by the date field of that name.
    QString fieldText(const QString &field)
    {
        // Gives the field a moment to redraw after a change before its text is read.
        QTest::qWait(50);
        QQuickItem *text = findItem(shown(field), QStringLiteral("dateFieldText"));
        return text ? text->property("text").toString() : QString();
    }
    // Picks a day of the date picker of that name once it has opened (the
    // cells move while it grows in) and confirms it.
    void pickDay(const QString &picker, const QString &isoDay)
    {
        QObject *dialog = popupNamed(picker);
        ASSERT_TRUE(dialog);
        // "opened" turns true only when the opening animation has ended. A click before that could
        // land on a neighbouring day.
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return dialog->property("opened").toBool(); }, 5000));
        QQuickItem *day = shown(QStringLiteral("datePickerDay:") + isoDay);
        click(window(), day);
        const QObject *model = dialog->property("model").value<QObject *>();
        // Checked before confirming, so a click that hit the wrong cell fails here and not later
        // as a wrong stored date.
        ASSERT_EQ(model->property("selectedDate").toString(), isoDay);
        click(window(), shown(QStringLiteral("datePickerConfirm")));
    }

    MasterDataWorld world{kNow};
    std::optional<MasterDataView> view;
};

TEST_F(MasterDataQuickTest, TheSwitchShowsTheStoredValue)
{
    // No active flag is given, and the switch is expected to start on: active is the default.
    const qint64 id = world.addTechnician(
        {.fullName = QStringLiteral("Mario Rossi"), .technicianCode = QStringLiteral("T01")});
    show(QStringLiteral("technicians"));
    QQuickItem *card = shown(QStringLiteral("technicianCard:") + QString::number(id));
    QQuickItem *toggle = findItem(card, QStringLiteral("technicianActiveSwitch"));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->property("checked").toBool());
    click(window(), toggle);
    // First the stored value changes; the card follows only after that, so the two are waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.technician(id)->isActive; }, 5000));
    // The card redraws from the stored row.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The redraw may replace the card, so both card and switch are looked up anew in each
            // round, and a missing one just means waiting on.
            QQuickItem *now = findItem(window(), QStringLiteral("technicianCard:") + QString::number(id));
            QQuickItem *nowToggle = now ? findItem(now, QStringLiteral("technicianActiveSwitch")) : nullptr;
            return nowToggle && !nowToggle->property("checked").toBool();
        },
        5000));
    click(window(), findItem(findItem(window(), QStringLiteral("technicianCard:") + QString::number(id)),
                             QStringLiteral("technicianActiveSwitch")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.technician(id)->isActive; }, 5000));
    // Errors that escaped in the background would not fail the checks above, so they are looked at
    // here.
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

TEST_F(MasterDataQuickTest, FillingAndSavingTheTechnicianForm)
{
    show(QStringLiteral("technicians"));
    ASSERT_TRUE(shown(QStringLiteral("techniciansEmpty")));
    click(window(), shown(QStringLiteral("technicianAddButton")));
    QQuickItem *save = shown(QStringLiteral("formSave"));

    // A required field missing: the snack bar, the form stays.
    typeInto(input(shown(QStringLiteral("technicianFullName"))), QStringLiteral("Mario Rossi"));
    // The technician code is still empty, so the save is refused. The message is read straight
    // after the click, without waiting.
    click(window(), save);
    QQuickItem *host = item(window(), QStringLiteral("snackHost"));
    EXPECT_EQ(host->property("currentText").toString(), world.localizer.catalogue().technicianFormRequired());
    EXPECT_TRUE(findItem(window(), QStringLiteral("formSave")));

    typeInto(input(shown(QStringLiteral("technicianCode"))), QStringLiteral("T01"));
    typeInto(input(shown(QStringLiteral("technicianEmail"))), QStringLiteral("mario@example.com"));
    typeInto(input(shown(QStringLiteral("technicianPassword"))), QStringLiteral("segreta"));
    // The same inner field is kept across the click on the eye, which must change its echo mode in
    // place.
    QQuickItem *passwordInput = input(findItem(window(), QStringLiteral("technicianPassword")));
    EXPECT_EQ(passwordInput->property("echoMode").toInt(), 2); // TextInput.Password
    click(window(), shown(QStringLiteral("technicianPasswordEye")));
    EXPECT_EQ(passwordInput->property("echoMode").toInt(), 0);

    click(window(), findItem(shown(QStringLiteral("technicianHireDate")), QStringLiteral("dateFieldBox")));
    pickDay(QStringLiteral("technicianHirePicker"), QStringLiteral("2026-03-02"));
    // The picker has to be gone before the form's own Save is clicked, or it would still cover the
    // form.
    ASSERT_TRUE(waitClosed(popupNamed(QStringLiteral("technicianHirePicker"))));
    // The picked 2026-03-02 is displayed day first, as 02/03/2026.
    EXPECT_EQ(
        findItem(findItem(window(), QStringLiteral("technicianHireDate")), QStringLiteral("dateFieldText"))
            ->property("text")
            .toString(),
        QStringLiteral("02/03/2026"));
    click(window(), findItem(window(), QStringLiteral("formSave")));
    ASSERT_TRUE(waitClosed(popupNamed(QStringLiteral("technicianForm"))));
    const QList<Technician> rows = world.technicians();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].fullName, QStringLiteral("Mario Rossi"));
    EXPECT_EQ(rows[0].technicianCode, QStringLiteral("T01"));
    EXPECT_EQ(rows[0].loginEmail, QStringLiteral("mario@example.com"));
    // A picked day is stored as midnight local time, with no trace of the clock's 10:00.
    EXPECT_EQ(rows[0].hireDate, QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_TRUE(rows[0].isActive);
    EXPECT_TRUE(shown(QStringLiteral("technicianCard:") + QString::number(rows[0].id)));
}

TEST_F(MasterDataQuickTest, AVehicleDeadlinePickedClearedAndATechnicianChosen)
{
    world.addTechnician(
        {.fullName = QStringLiteral("Anna Bianchi"), .technicianCode = QStringLiteral("T02")});
    // Only the inspection date is set: the insurance starts empty and gets picked, the inspection
    // starts filled and gets cleared.
    world.addVehicle({.plate = QStringLiteral("AB123CD"),
                      .inspectionExpiresAt = QDateTime(QDate(2026, 5, 1), QTime(0, 0))});
    show(QStringLiteral("vehicles"));
    const qint64 id = world.vehicles()[0].id;
    // The drop-down offers the stored technicians, so they must be loaded before the form opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.container.read(techniciansProvider).hasValue(); }, 5000));
    QQuickItem *card = shown(QStringLiteral("vehicleCard:") + QString::number(id));
    click(window(), findItem(card, QStringLiteral("vehicleEdit")));
    // Called only for its wait: the form must be on screen before its fields are used.
    shown(QStringLiteral("formSave"));

    // Insurance: picked, cleared, picked again.
    QQuickItem *insurance = shown(QStringLiteral("vehicleDeadline0"));
    click(window(), findItem(insurance, QStringLiteral("dateFieldBox")));
    pickDay(QStringLiteral("vehicleDeadlinePicker"), QStringLiteral("2026-03-20"));
    ASSERT_TRUE(waitClosed(popupNamed(QStringLiteral("vehicleDeadlinePicker"))));
    QQuickItem *clear = findItem(shown(QStringLiteral("vehicleDeadline0")), QStringLiteral("dateFieldClear"));
    ASSERT_TRUE(clear && clear->isVisible());
    click(window(), clear);
    // The clear button shows only while there is a date, so its disappearance proves that the
    // field is empty.
    EXPECT_FALSE(
        findItem(shown(QStringLiteral("vehicleDeadline0")), QStringLiteral("dateFieldClear"))->isVisible());
    click(window(), findItem(shown(QStringLiteral("vehicleDeadline0")), QStringLiteral("dateFieldBox")));
    pickDay(QStringLiteral("vehicleDeadlinePicker"), QStringLiteral("2026-03-25"));
    ASSERT_TRUE(waitClosed(popupNamed(QStringLiteral("vehicleDeadlinePicker"))));
    EXPECT_EQ(fieldText(QStringLiteral("vehicleDeadline0")), QStringLiteral("25/03/2026"));
    // Inspection: cleared.
    click(window(), findItem(shown(QStringLiteral("vehicleDeadline1")), QStringLiteral("dateFieldClear")));

    // The technician drop-down: none, then Anna.
    QQuickItem *box = shown(QStringLiteral("vehicleTechnicianBox"));
    // Index 0 is the entry for no technician; Anna, the only one stored, follows at index 1.
    EXPECT_EQ(box->property("currentIndex").toInt(), 0);
    click(window(), box);
    QObject *popup = box->property("popup").value<QObject *>();
    // Keys sent before the list is open could go elsewhere. Once it is open, Down moves from 0 to
    // 1 and Return takes that entry.
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }, 5000));
    QTest::keyClick(window(), Qt::Key_Down);
    QTest::keyClick(window(), Qt::Key_Return);
    ASSERT_TRUE(waitClosed(popup));
    EXPECT_EQ(box->property("displayText").toString(), QStringLiteral("Anna Bianchi"));

    click(window(), shown(QStringLiteral("formSave")));
    ASSERT_TRUE(waitClosed(popupNamed(QStringLiteral("vehicleForm"))));
    const CompanyVehicle row = world.vehicles()[0];
    // The second pick, 25 March, is what counts; the 20 March that was cleared leaves nothing
    // behind.
    EXPECT_EQ(row.insuranceExpiresAt, QDateTime(QDate(2026, 3, 25), QTime(0, 0)));
    EXPECT_EQ(row.inspectionExpiresAt, std::nullopt);
    // The vehicle stores the technician's name as shown in the drop-down.
    EXPECT_EQ(row.assignedTechnicianName, QStringLiteral("Anna Bianchi"));
}

TEST_F(MasterDataQuickTest, DeletingThroughTheConfirmationClosesBothDialogs)
{
    const qint64 id = world.addTechnician(
        {.fullName = QStringLiteral("Mario Rossi"), .technicianCode = QStringLiteral("T01")});
    show(QStringLiteral("technicians"));
    QQuickItem *card = shown(QStringLiteral("technicianCard:") + QString::number(id));
    click(window(), findItem(card, QStringLiteral("technicianEdit")));
    // Waits for the form to finish opening, since its buttons move until then and a click could
    // miss.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            QObject *form = popupNamed(QStringLiteral("technicianForm"));
            return form && form->property("opened").toBool();
        },
        5000));
    click(window(), shown(QStringLiteral("formDelete")));
    // This pointer is used again after Cancel, which relies on the confirmation being hidden and
    // not destroyed when it closes.
    QObject *confirmation = popupNamed(QStringLiteral("formDeleteConfirmation"));
    ASSERT_TRUE(confirmation);
    ASSERT_TRUE(QTest::qWaitFor([confirmation] { return confirmation->property("opened").toBool(); }, 5000));
    // Cancel keeps the form and the technician.
    click(window(), shown(QStringLiteral("confirmationCancel")));
    ASSERT_TRUE(waitClosed(confirmation));
    // Only the confirmation closes on Cancel; the form beneath stays visible and the row stays
    // stored.
    EXPECT_TRUE(popupNamed(QStringLiteral("technicianForm"))->property("visible").toBool());
    EXPECT_TRUE(world.technician(id).has_value());

    click(window(), shown(QStringLiteral("formDelete")));
    ASSERT_TRUE(QTest::qWaitFor([confirmation] { return confirmation->property("opened").toBool(); }, 5000));
    // A filled red Delete.
    EXPECT_EQ(buttonFill(shown(QStringLiteral("confirmationConfirm"))),
              QColor::fromRgba(AppColors::scheme::error));
    click(window(), shown(QStringLiteral("confirmationConfirm")));
    ASSERT_TRUE(waitClosed(confirmation));
    // Confirming closes the form as well, since the technician it was editing no longer exists.
    ASSERT_TRUE(waitClosed(popupNamed(QStringLiteral("technicianForm"))));
    EXPECT_FALSE(world.technician(id).has_value());
    // The deleted technician was the only one, so the list falls back to its empty state.
    EXPECT_TRUE(shown(QStringLiteral("techniciansEmpty")));
}

} // namespace
