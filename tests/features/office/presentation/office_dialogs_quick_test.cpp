// The client dialogs driven in a Qt Quick window with mouse and keys: the
// form refuses a new client without a password (snack bar, dialog open),
// shows and hides the password, takes a province of two characters, the QR
// switch and a language, and saves; an edit keeps the login and closes. The
// stations dialog takes an article chosen by typing part of its code,
// generates a series, resets a registered QR code through its confirmation
// and deletes a station at once; its list stays where the office scrolled
// it when a station goes.
#include "core/theme/app_colors.h"
#include "office_dialogs_window.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace render_support;

namespace {

// Drives the dialogs with real mouse and key events over a local database. The world is a plain
// member and outlives the view, which SetUp opens empty; each test then chooses the dialog to show
// in it.
class OfficeDialogsQuickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt Quick Controls takes its style when the controls are first loaded, so this has to
        // come before the view.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        view.emplace(QSize(900, 1000));
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    }
    void TearDown() override
    {
        view.reset();
        // Checked after the view is gone, so that errors raised while it closes count too.
        EXPECT_TRUE(world.uncaughtErrors.isEmpty())
            << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
    }

    QQuickWindow *window() const { return view->window; }
    // Scrolls the dialog until the item shows whole.
    void reveal(QQuickItem *target)
    {
        // Walks up to the nearest scrolling ancestor and moves only that one; an item outside any
        // of them is left where it is. The class is compared by name because QQuickFlickable is
        // not part of Qt's public API.
        for (QQuickItem *ancestor = target->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
            if (ancestor->inherits("QQuickFlickable")) {
                QQuickItem *content = ancestor->property("contentItem").value<QQuickItem *>();
                // In the coordinates of the content, the item's edges can be compared directly
                // with contentY.
                const QRectF box =
                    target->mapRectToItem(content, QRectF(0, 0, target->width(), target->height()));
                const qreal contentY = ancestor->property("contentY").toReal();
                // Scrolls by the least amount needed. With a height of 400 and contentY at 100,
                // the view shows 100 to 500; an item ending at 560 moves contentY to 160, and one
                // starting at 80 moves it to 80.
                if (box.top() < contentY) {
                    ancestor->setProperty("contentY", box.top());
                } else if (box.bottom() > contentY + ancestor->height()) {
                    ancestor->setProperty("contentY", box.bottom() - ancestor->height());
                }
                // Gives the scene time to take up the new position before the click is aimed at
                // it.
                QTest::qWait(50);
                return;
            }
        }
    }
    void press(QQuickItem *target)
    {
        // Stops a missing item before reveal uses it. The ASSERT ends only this helper, so the
        // test itself goes on with the failure recorded.
        ASSERT_TRUE(target);
        reveal(target);
        click(window(), target);
    }
    // Clicks the field and replaces its text by typing.
    void type(const QString &field, const QString &text)
    {
        // The old text is selected and removed first, so an empty text simply clears the field.
        QQuickItem *input = item(window(), field);
        ASSERT_TRUE(input);
        press(input);
        QTest::keySequence(window(), QKeySequence::SelectAll);
        QTest::keyClick(window(), Qt::Key_Backspace);
        for (const QChar c : text) {
            // toLatin1 gives 0 for a character outside Latin-1, so the texts typed here must stay
            // within that range.
            QTest::keyClick(window(), c.toLatin1());
        }
    }
    // The object name of the station row of the code.
    QString station(const char *code)
    {
        // The label comes from the catalogue of the current language. It fits only stations that
        // carry the default label, as those generated through the dialog do.
        return QStringLiteral("station:") +
               world.localizer.catalogue().stationDefaultLabel(QString::fromLatin1(code));
    }
    QString textOf(const QString &field) { return item(window(), field)->property("text").toString(); }
    // Queries the database anew at each call, so it can be polled. It gives nothing when the
    // company has no client or more than one, which means a client saved twice is noticed as well.
    std::optional<Client> onlyClient()
    {
        const ClientsTable t;
        const QList<Client> clients = awaitTask(
            world.database()->select(t).where(t.companyCode.equals(OfficeDialogsWorld::kCompany)).get());
        return clients.size() == 1 ? std::optional(clients.first()) : std::nullopt;
    }

    OfficeDialogsWorld world;
    std::optional<OfficeDialogsView> view;
};

TEST_F(OfficeDialogsQuickTest, TypingANewClientAndSavingIt)
{
    view->showClientForm(world);
    type("nameField", "Bar Centrale");
    type("cityField", "Milano");
    // The third character must be refused while typing: "mix" leaves "mi".
    type("provinceField", "mix");
    EXPECT_EQ(textOf("provinceField"), QStringLiteral("mi"));
    // Typed with a decimal comma, stored further down as the number 45.4642.
    type("latitudeField", "45,4642");
    type("loginEmailField", "bar@example.com");

    // Without a password: the snack bar, and the dialog stays with what was typed.
    press(item(window(), "clientFormSave"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view->snackBarText() == world.localizer.catalogue().clientFormCredentialsRequired(); },
        3000));
    EXPECT_FALSE(*view->closed);
    EXPECT_EQ(textOf("nameField"), QStringLiteral("Bar Centrale"));

    type("passwordField", "segreta");
    // The trailing button switches between hidden and readable text; pressing it twice must end in
    // the hidden state again.
    QQuickItem *password = item(window(), "passwordField");
    EXPECT_EQ(password->property("echoMode").toInt(), 2); // TextInput.Password
    press(item(window(), "passwordFieldTrailing"));
    EXPECT_EQ(password->property("echoMode").toInt(), 0); // TextInput.Normal
    press(item(window(), "passwordFieldTrailing"));
    EXPECT_EQ(password->property("echoMode").toInt(), 2);

    press(item(window(), "qrSwitch"));
    QQuickItem *languages = item(window(), "languageBox");
    press(languages);
    QQuickItem *german = nullptr;
    // The entry exists only once the list has opened, so it is searched for until found and kept
    // in the variable for the click.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (german = buttonShowing(window()->contentItem(), QStringLiteral("Deutsch"))); }, 3000));
    // Lets the opening list come to rest, so that the click does not miss an entry that is still
    // moving.
    QTest::qWait(300);
    press(german);
    // Deutsch is the entry at index 5; the saved client must then carry "de".
    EXPECT_TRUE(QTest::qWaitFor([&] { return languages->property("currentIndex").toInt() == 5; }, 3000));

    press(item(window(), "clientFormSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return *view->closed; }, 10000));
    // Waits for the language as well as the row, so the checks below do not read a client whose
    // language is still to be written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return onlyClient() && onlyClient()->language; }, 5000));
    const Client client = *onlyClient();
    EXPECT_EQ(client.name, QStringLiteral("Bar Centrale"));
    EXPECT_EQ(client.city, std::optional(QStringLiteral("Milano")));
    EXPECT_EQ(client.province, std::optional(QStringLiteral("mi")));
    EXPECT_EQ(client.latitude, std::optional(45.4642));
    EXPECT_FALSE(client.longitude);
    EXPECT_TRUE(client.qrCodeRequired);
    // The field was never touched, so this is the form's default; the edit below changes it to 36.
    EXPECT_EQ(client.noticeHours, 24);
    EXPECT_EQ(client.loginEmail, std::optional(QStringLiteral("bar@example.com")));
    // The stored text is a derived hash that begins with its method, not the password that was
    // typed.
    EXPECT_TRUE(client.loginPassword && client.loginPassword->startsWith(QStringLiteral("pbkdf2")));
    EXPECT_EQ(client.language, std::optional(QStringLiteral("de")));

    // Editing it: the fields show the stored values; blank login fields keep the login.
    view->showClientForm(world, client);
    // The comma typed before comes back as a point, because the field is filled from the stored
    // number.
    EXPECT_EQ(textOf("latitudeField"), QStringLiteral("45.4642"));
    EXPECT_EQ(textOf("loginEmailField"), QStringLiteral("bar@example.com"));
    EXPECT_EQ(textOf("passwordField"), QString());
    type("noticeHoursField", "36");
    // Clears the address while the password field is already blank. Saving must read this as
    // "leave the login alone" and not as "remove it".
    type("loginEmailField", "");
    press(item(window(), "clientFormSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return *view->closed; }, 10000));
    // The notice hours show that the edit has reached the database; only then does an unchanged
    // login prove anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return onlyClient()->noticeHours == 36; }, 5000));
    EXPECT_EQ(onlyClient()->loginEmail, client.loginEmail);
    EXPECT_EQ(onlyClient()->loginPassword, client.loginPassword);
    EXPECT_EQ(onlyClient()->language, std::optional(QStringLiteral("de")));
}

TEST_F(OfficeDialogsQuickTest, ChoosingAnArticleGeneratingResettingAndDeleting)
{
    world.addArticle(QStringLiteral("RAT-01"), QStringLiteral("Esca ratticida"),
                     TechnicianActivityType::derattizzazione);
    world.addArticle(QStringLiteral("MON-07"), QStringLiteral("Trappola monitoraggio"),
                     TechnicianActivityType::monitoraggio);
    const Client client = world.addClient(QStringLiteral("Bar Centrale"));
    view->showStations(world, client);

    // Matches the middle of a code without regard to case: MON-07 contains "N-0", while RAT-01 has
    // "T-0" at that place and must not be offered.
    type("articleField", "n-0");
    QQuickItem *option = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (option = findItem(window(), "articleOption:MON-07")); }, 3000));
    EXPECT_FALSE(findItem(window(), "articleOption:RAT-01"));
    press(option);
    EXPECT_EQ(textOf("articleField"), QStringLiteral("Trappola monitoraggio"));
    // The panel over the series fields fades out.
    QQuickItem *panel = item(window(), "articleOptions");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible() || !panel->window(); }, 3000));
    QTest::qWait(300);

    // Only the last number is typed; together with the values already in the form this gives T01
    // to T03.
    type("lastNumberField", "3");
    EXPECT_EQ(textOf("lastNumberField"), QStringLiteral("3"));
    press(item(window(), "generateButton"));
    // Waits for the last station of the series, so the whole series is there when the database is
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(window(), station("T03")); }, 5000));
    const QList<ClientContractStation> stations = world.stations(client.id);
    ASSERT_EQ(stations.size(), 3);
    // The activity type follows the chosen article, which is the monitoring trap.
    EXPECT_EQ(stations[0].activityType, TechnicianActivityType::monitoraggio);

    // A registered sticker gets its reset button; the reset asks first.
    world.registerSticker(stations[0].id, QStringLiteral("QR-1"));
    QQuickItem *reset = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The button is searched for inside the row of T01, since each row has one of the same
            // name. The row is fetched at every poll because a change of the list replaces the
            // rows.
            reset = findItem(findItem(window(), station("T01")), "resetQr");
            return reset && reset->isVisible();
        },
        5000));
    EXPECT_FALSE(findItem(findItem(window(), station("T02")), "resetQr")->isVisible());
    press(reset);
    QQuickItem *confirm = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            confirm = findItem(window(), "confirmationConfirm");
            // The button can exist before its dialog is on screen; it can be clicked only once it
            // is visible and belongs to a window.
            return confirm && confirm->isVisible() && confirm->window();
        },
        3000));
    QTest::qWait(300);
    EXPECT_EQ(confirm->property("text").toString(), world.localizer.catalogue().stationsReset());
    EXPECT_EQ(buttonFill(confirm), QColor::fromRgba(AppColors::accentOrange));
    press(confirm);
    // The database is checked first and the row afterwards, since the list follows the stored
    // data.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.stations(client.id)[0].qrCodeValue; }, 5000));
    // The rows are made anew from the list.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QQuickItem *row = findItem(window(), station("T01"));
            return row && !findItem(row, "resetQr")->isVisible();
        },
        5000));

    // Delete goes at once.
    QTest::qWait(300);
    // No confirmation is waited for here, unlike the reset. The count falls from 3 to 2 directly
    // after the click.
    press(findItem(findItem(window(), station("T02")), "deleteStation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.stations(client.id).size() == 2; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !findItem(window(), station("T02")); }, 5000));

    press(item(window(), "stationsClose"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return *view->closed; }, 5000));
}

} // namespace

namespace {

// Scrolls to the middle of a long list, deletes a row in view and expects the same scroll position
// afterwards, although the rows are made anew.
TEST_F(OfficeDialogsQuickTest, TheStationListKeepsItsPlaceWhenAStationGoes)
{
    world.addArticle(QStringLiteral("RAT-01"), QStringLiteral("Esca ratticida"),
                     TechnicianActivityType::derattizzazione);
    const Client client = world.addClient(QStringLiteral("Bar Centrale"));
    const auto stations = world.container->read(clientContractStationRepositoryProvider);
    // Fills the list through the repository, which is quicker than the form. The callback returns
    // the code itself as the label, so the rows are named "station:T07" without the catalogue text
    // that station() would add.
    awaitTask(stations->generateRange(OfficeDialogsWorld::kCompany, client.id, QStringLiteral("RAT-01"),
                                      QStringLiteral("T"), 1, 40, [](const QString &code) { return code; }));
    view->showStations(world, client);
    QQuickItem *list = item(window(), "stationList");
    // All 40 rows must be loaded, or the list could still be too short to scroll.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 40; }, 5000));

    // Turn the mouse wheel over the list by a few notches.
    const QPointF over = list->mapToScene(QPointF(list->width() / 3, list->height() / 2));
    for (int notch = 0; notch < 3; ++notch) {
        // An angle of 120 is one notch of a common mouse wheel, and the negative sign scrolls
        // down.
        QWheelEvent wheel(over, over, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // An event made by hand carries no time of its own, so each notch gets the current one.
        wheel.setTimestamp(ulong(QDateTime::currentMSecsSinceEpoch()));
        QGuiApplication::sendEvent(window(), &wheel);
        QTest::qWait(50);
    }
    // The list may go on gliding after the last notch; a position read too early would not be the
    // one it comes to rest at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->property("moving").toBool(); }, 5000));
    const qreal scrolled = list->property("contentY").toReal();
    // At the very top, a list that jumps back to its start could not be told from one that keeps
    // its place.
    ASSERT_GT(scrolled, 100);

    // With at least 100 pixels left below, the shorter list does not have to pull its position
    // back just to stay within its end.
    ASSERT_LT(scrolled, list->property("contentHeight").toReal() - list->height() - 100);

    // Delete the row at the top of the view.
    int index = -1;
    // indexAt expects content coordinates, so scrolled + 30 is a point 30 pixels below the upper
    // edge of the view. It gives -1 where there is no row.
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 10),
                              Q_ARG(qreal, scrolled + 30));
    ASSERT_GE(index, 0);
    // The index counts from 0 and the codes from 1, padded to two digits: index 4 is T05. This
    // relies on the list being in the order of the codes.
    QQuickItem *row =
        findItem(window(), QStringLiteral("station:T%1").arg(index + 1, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(row);
    press(findItem(row, "deleteStation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 39; }, 5000));
    // A jump of the list could come just after the count has changed, so the position is read a
    // moment later, with one pixel of tolerance.
    QTest::qWait(200);
    EXPECT_NEAR(list->property("contentY").toReal(), scrolled, 1);
}

} // namespace
