// The technician's and the client's settings pages as their view model
// builds them: which cards show in which order for each session and row;
// the password card coming, following the row's stored hash and going with
// the row while every other card keeps its view model; a row without a
// stored password accepting no current password; a change of session.
#include "member_settings_world.h"

#include "change_password_card_view_model.h"
#include "member_settings_view_model.h"

#include "l10n/generated/app_localizations.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stand-ins for the cards the program mounts from other features.
SettingsCardMount foreign(const QString &name)
{
    // The factory gives a plain QObject owned by the page's parent, which is enough here: nothing
    // in these tests loads the QML address, and a distinct object lets a test tell by pointer
    // whether a card was built again.
    return {name, QStringLiteral("qrc:/nowhere/%1.qml").arg(name),
            [](ProviderContainer &, Localizer &, QObject *parent) { return new QObject(parent); }};
}

MemberSettingsViewModel::ForeignCards foreignCards(bool withSupport)
{
    // The middle place is the support card. It starts empty and is filled only for the technician,
    // so the client's page is built without that place.
    MemberSettingsViewModel::ForeignCards cards{foreign("tourRestart"), std::nullopt, foreign("reportBug")};
    if (withSupport) {
        cards.support = foreign("support");
    }
    return cards;
}

std::unique_ptr<MemberSettingsViewModel> technicianPage(MemberSettingsWorld &world)
{
    // The factory hands over a raw pointer that the unique_ptr takes. The page works on the
    // world's container and localizer, so each test declares the world first and the page is
    // destroyed before it.
    return std::unique_ptr<MemberSettingsViewModel>(
        MemberSettingsViewModel::forTechnician(*world.container, world.localizer, foreignCards(true)));
}

std::unique_ptr<MemberSettingsViewModel> clientPage(MemberSettingsWorld &world)
{
    return std::unique_ptr<MemberSettingsViewModel>(
        MemberSettingsViewModel::forClient(*world.container, world.localizer, foreignCards(false)));
}

ChangePasswordCardViewModel *passwordCard(const MemberSettingsViewModel &page)
{
    // Null while the card has no view model, which is how the tests see that it is hidden. The
    // card's own place must exist even then, as it is dereferenced unchecked.
    return qobject_cast<ChangePasswordCardViewModel *>(
        page.card(MemberSettingsViewModel::kPasswordCard)->viewModel());
}

bool waitForPasswordCard(const MemberSettingsViewModel &page, bool shown)
{
    // Returns as soon as the state matches, so a wait for a state that already holds passes at
    // once and says nothing about later changes.
    return QTest::qWaitFor([&] { return (passwordCard(page) != nullptr) == shown; }, 5000);
}

// Whether the card takes `current` as the current password (checked the
// way the update button checks it).
bool acceptsCurrent(ChangePasswordCardViewModel &card, const QString &current)
{
    // Only the error of the current password is read afterwards, so whatever the card makes of the
    // two empty fields does not count.
    card.submit(current, QString(), QString());
    // The check ends after submit returns, so the error is read only once the card is no longer
    // busy. A timeout is recorded as a failure but does not stop the caller.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !card.busy(); }, 10000));
    return card.currentError().isEmpty();
}

// The view models of the cards other than the password card.
QList<QObject *> otherViewModels(const MemberSettingsViewModel &page)
{
    // The list keeps the page's order, so comparing two of them checks both the identity and the
    // order of the view models.
    QList<QObject *> models;
    for (QObject *object : page.cards()) {
        auto *card = qobject_cast<SettingsPageCard *>(object);
        if (card->name() != MemberSettingsViewModel::kPasswordCard) {
            models.append(card->viewModel());
        }
    }
    return models;
}

const QStringList kTechnicianCards{"tourRestart", "password", "language", "support",
                                   "reportBug",   "version",  "releases"};
const QStringList kClientCards{"tourRestart", "password", "language", "reportBug", "version", "releases"};

QStringList without(QStringList names, const QString &name)
{
    // The list is taken by value, so the shared constants stay whole: the technician's seven names
    // become six in the copy.
    names.removeAll(name);
    return names;
}

} // namespace

TEST(MemberSettingsViewModelTest, TheCardsOfEachPageInOrder)
{
    enum class Page { technician, client };
    const struct {
        const char *what;
        Page page;
        bool rowPulled;
        bool idInSession;
        QStringList cards;
    } cases[] = {
        {"a technician with its row", Page::technician, true, true, kTechnicianCards},
        {"a technician before its row is pulled", Page::technician, false, true,
         without(kTechnicianCards, "password")},
        {"a technician session without an id", Page::technician, true, false,
         without(kTechnicianCards, "password")},
        {"a client with its row", Page::client, true, true, kClientCards},
        {"a client before its row is pulled", Page::client, false, true, without(kClientCards, "password")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MemberSettingsWorld world;
        if (c.page == Page::technician) {
            if (c.rowPulled) {
                world.addTechnician(MemberSettingsWorld::kTechnicianId, QStringLiteral("segreta1"));
            }
            // Without an id the session cannot point to the row, so the password card must stay
            // away although the row is stored.
            world.signInTechnician(c.idInSession ? std::optional(MemberSettingsWorld::kTechnicianId)
                                                 : std::nullopt);
        } else {
            if (c.rowPulled) {
                world.addClient(MemberSettingsWorld::kClientId, QStringLiteral("segreta1"));
            }
            world.signInClient(MemberSettingsWorld::kClientId);
        }
        const auto page = c.page == Page::technician ? technicianPage(world) : clientPage(world);
        // Where no password card is expected, this list may match before the database has
        // answered, so it is compared again after a pause.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->shownCardNames() == c.cards; }, 5000))
            << page->shownCardNames().join(',').toStdString();
        // A moment more: nothing else arrives.
        QTest::qWait(100);
        EXPECT_EQ(page->shownCardNames(), c.cards);
        // Hidden cards count here: a technician without a row shows six names but still has seven
        // places.
        EXPECT_EQ(page->cards().size(), c.page == Page::technician ? 7 : 6) << "every place stays";
        EXPECT_EQ(page->titleText(), world.localizer.catalogue().sectionSettings());
    }
}

TEST(MemberSettingsViewModelTest, ThePasswordCardComesFollowsAndGoesWithTheRowAlone)
{
    MemberSettingsWorld world;
    world.signInTechnician(MemberSettingsWorld::kTechnicianId);
    const auto page = technicianPage(world);
    // Taken before the row arrives and compared at the end, so it spans the password card's
    // coming, its change of hash and its going.
    const QList<QObject *> others = otherViewModels(*page);
    // A null entry would equal another null later and prove nothing about a card being kept.
    ASSERT_FALSE(others.contains(nullptr));
    ASSERT_TRUE(waitForPasswordCard(*page, false));

    // The pull brings the row.
    world.addTechnician(MemberSettingsWorld::kTechnicianId, QStringLiteral("prima-1"));
    ASSERT_TRUE(waitForPasswordCard(*page, true));
    ChangePasswordCardViewModel *card = passwordCard(*page);
    EXPECT_TRUE(acceptsCurrent(*card, QStringLiteral("prima-1")));

    // The office sets a new password: the same card checks against it.
    world.setTechnicianPassword(MemberSettingsWorld::kTechnicianId, QStringLiteral("dopo-2"));
    // The new hash reaches the card some time after the write, so each poll submits again until it
    // is accepted; a single try could still meet the old hash.
    ASSERT_TRUE(QTest::qWaitFor([&] { return acceptsCurrent(*card, QStringLiteral("dopo-2")); }, 5000));
    EXPECT_EQ(passwordCard(*page), card) << "the card is not built again";
    // Checked only after the new password was accepted, when the old hash must have been replaced.
    EXPECT_FALSE(acceptsCurrent(*card, QStringLiteral("prima-1")));

    // The office deletes the technician.
    world.deleteTechnician(MemberSettingsWorld::kTechnicianId);
    ASSERT_TRUE(waitForPasswordCard(*page, false));
    EXPECT_EQ(page->shownCardNames(), without(kTechnicianCards, "password"));
    EXPECT_EQ(otherViewModels(*page), others) << "no other card was built again";
}

TEST(MemberSettingsViewModelTest, ARowWithoutAStoredPasswordAcceptsNoCurrentPassword)
{
    for (const bool technician : {true, false}) {
        SCOPED_TRACE(technician ? "technician" : "client");
        MemberSettingsWorld world;
        std::unique_ptr<MemberSettingsViewModel> page;
        if (technician) {
            world.addTechnician(MemberSettingsWorld::kTechnicianId, std::nullopt);
            world.signInTechnician(MemberSettingsWorld::kTechnicianId);
            page = technicianPage(world);
        } else {
            world.addClient(MemberSettingsWorld::kClientId, std::nullopt);
            world.signInClient(MemberSettingsWorld::kClientId);
            page = clientPage(world);
        }
        ASSERT_TRUE(waitForPasswordCard(*page, true));
        ChangePasswordCardViewModel &card = *passwordCard(*page);
        // A missing hash must not match a blank or the word a null might turn into as text, nor an
        // ordinary password.
        for (const QString &typed :
             {QStringLiteral("segreta1"), QStringLiteral(" "), QStringLiteral("null")}) {
            EXPECT_FALSE(acceptsCurrent(card, typed)) << typed.toStdString();
            EXPECT_EQ(card.currentError(), world.localizer.catalogue().passwordCurrentWrong());
        }
    }
}

TEST(MemberSettingsViewModelTest, AnotherSessionBringsItsOwnRow)
{
    MemberSettingsWorld world;
    world.addTechnician(MemberSettingsWorld::kTechnicianId, QStringLiteral("primo-1"));
    // Both rows are stored from the start, so the later change of session alone decides which hash
    // counts.
    world.addTechnician(MemberSettingsWorld::kTechnicianId + 1, QStringLiteral("secondo-2"));
    world.signInTechnician(MemberSettingsWorld::kTechnicianId);
    const auto page = technicianPage(world);
    ASSERT_TRUE(waitForPasswordCard(*page, true));

    world.signInTechnician(MemberSettingsWorld::kTechnicianId + 1);
    ASSERT_TRUE(waitForPasswordCard(*page, true));
    // The card is looked up again for each check, as the test does not require the same view model
    // to outlive a change of session.
    EXPECT_TRUE(acceptsCurrent(*passwordCard(*page), QStringLiteral("secondo-2")));
    EXPECT_FALSE(acceptsCurrent(*passwordCard(*page), QStringLiteral("primo-1")));

    // Signed out: no row, no password card.
    world.container->notifier(sessionProvider).setState(std::nullopt);
    // Both technicians' rows are still stored, so the card goes because of the session alone.
    EXPECT_TRUE(waitForPasswordCard(*page, false));
}
