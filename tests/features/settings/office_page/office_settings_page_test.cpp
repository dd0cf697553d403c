// The office settings page's view model over a local database: which cards
// it lists, in which order, with and without the company's registry row, and
// what changes in its list model when the row arrives, gets a deletion date,
// goes, or the session turns to another company; the administrator's
// password card checks against the row's hash as it is now (none accepts no
// current password) and hands the new one to the mounted change.
#include "../company/company_cards_world.h"

#include "core/utils/password_hash.h"
#include "features/settings/presentation/cards/account/change_password_card_view_model.h"
#include "features/settings/presentation/cards/company/company_deletion_card_view_model.h"
#include "features/settings/presentation/cards/office_page/office_settings_screen_view_model.h"
#include "l10n/generated/app_localizations.h"

#include <QSignalSpy>

namespace {

using Id = OfficeSettingsCardId;

// The order is part of the expectation, because the tests compare shownCards() with this list by
// ==. The two cards that depend on the registry row are adminPassword, at index 4, and
// companyDeletion, at index 16, the last.
const QList<Id> kWithRow{
    Id::demoData,        Id::billingProfile,   Id::technicianDevices, Id::tourRestart,
    Id::adminPassword,   Id::customActivities, Id::branding,          Id::attendanceGps,
    Id::payrollPremiums, Id::holidayCalendar,  Id::certifications,    Id::language,
    Id::support,         Id::reportBug,        Id::appVersion,        Id::appReleasesDownload,
    Id::companyDeletion};

// Cut down from kWithRow, so the other 15 cards keep their relative order and a card added above
// is expected in both lists.
QList<Id> withoutRow()
{
    QList<Id> cards = kWithRow;
    cards.removeAll(Id::adminPassword);
    cards.removeAll(Id::companyDeletion);
    return cards;
}

// Keys in row order, so comparing two results shows a moved row as well as a missing or new one.
QStringList keysOf(const KeyedListModel &model)
{
    QStringList keys;
    for (const QVariantMap &row : model.rows()) {
        keys.append(row.value(QStringLiteral("key")).toString());
    }
    return keys;
}

class OfficeSettingsPageTest : public ::testing::Test {
protected:
    OfficeSettingsPageTest()
    {
        // Stands in for the real change and records its arguments as one string, such as
        // "ACME/nuova12". There is no co_await before co_return, so the entry is in the list by
        // the time the call returns its task.
        mounts.changeAdminPassword = [this](ProviderContainer &, QString companyCode,
                                            QString newPassword) -> QCoro::Task<void> {
            changes.append(companyCode + QLatin1Char('/') + newPassword);
            co_return;
        };
    }
    // Passing nullopt stores a row without a password hash, which is a different case from having
    // no row at all.
    void addRow(const QString &companyCode, std::optional<QString> adminPassword)
    {
        CompanyLicensesCompanion row = CompanyLicensesCompanion::insert(
            companyCode, companyCode, QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
        row.adminPassword = adminPassword;
        awaitTask(world.database()->insert(row));
    }
    void setAdminPassword(std::optional<QString> hash)
    {
        // Only the hash is assigned, so the update leaves the other columns of the row as they
        // are.
        CompanyLicensesCompanion values;
        values.adminPassword = hash;
        awaitTask(world.database()->update(
            values, CompanyLicensesTable().companyCode.equals(CompanyCardsWorld::kCompany)));
    }
    // Rebuilds the row key the page uses, company code, colon, card name, so a test can ask for a
    // card of a company other than the current one.
    static QString key(Id id, const QString &company = CompanyCardsWorld::kCompany)
    {
        return company + QLatin1Char(':') + OfficeSettingsScreenViewModel::nameOf(id);
    }

    CompanyCardsWorld world;
    OfficeSettingsMounts mounts;
    QStringList changes;
};

TEST_F(OfficeSettingsPageTest, TheRowAddsTwoCardsInPlaceAndItsChangesRebuildNone)
{
    OfficeSettingsScreenViewModel page(world.container, world.localizer, mounts);
    // The first fill has to be over before the spies are attached, or its insertions would be
    // counted with those of the row.
    ASSERT_TRUE(CompanyCardsWorld::waitUntil([&] { return page.shownCards() == withoutRow(); }));
    const QStringList before = keysOf(*page.cards());
    QSignalSpy inserted(page.cards(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(page.cards(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(page.cards(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(page.cards(), &QAbstractItemModel::modelReset);

    addRow(CompanyCardsWorld::kCompany, PasswordHash::hash(QStringLiteral("vecchia1")));
    ASSERT_TRUE(CompanyCardsWorld::waitUntil([&] { return page.shownCards() == kWithRow; }));
    // The two cards are not neighbours in the list, so they arrive as two separate insertions of
    // one row each.
    EXPECT_EQ(inserted.count(), 2);
    // The deletion date and a new hash leave the list as it is.
    CompanyLicensesCompanion deletion;
    // The column can be null, so the date is wrapped in an optional to say that a value is being
    // set.
    deletion.deletionScheduledFor = std::optional<QDateTime>(QDateTime(QDate(2026, 4, 9), QTime(10, 0)));
    awaitTask(world.database()->update(
        deletion, CompanyLicensesTable().companyCode.equals(CompanyCardsWorld::kCompany)));
    setAdminPassword(PasswordHash::hash(QStringLiteral("nuova12")));
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives an
    // unwanted insertion time to show up before the count is read again.
    QTest::qWait(200);
    EXPECT_EQ(inserted.count(), 2);

    awaitTask(world.database()->deleteWhere(
        CompanyLicensesTable(), CompanyLicensesTable().companyCode.equals(CompanyCardsWorld::kCompany)));
    ASSERT_TRUE(CompanyCardsWorld::waitUntil([&] { return page.shownCards() == withoutRow(); }));
    EXPECT_EQ(removed.count(), 2);
    // Together with the reset count this shows that the 15 remaining rows were neither rewritten
    // nor rebuilt through the whole sequence.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(keysOf(*page.cards()), before);
}

TEST_F(OfficeSettingsPageTest, AnotherCompanysSessionListsItsOwnCards)
{
    addRow(CompanyCardsWorld::kCompany, std::nullopt);
    OfficeSettingsScreenViewModel page(world.container, world.localizer, mounts);
    ASSERT_TRUE(CompanyCardsWorld::waitUntil([&] { return page.shownCards() == kWithRow; }));
    // Built with the first company's code, to be tried again once the session has moved on.
    const QString oldDeletion = key(Id::companyDeletion);

    AppSession other;
    other.role = AppRole::office;
    other.companyCode = QStringLiteral("BETA");
    world.container.notifier(sessionProvider).setState(other);
    // The first company's row is still in the database; the two cards go because BETA has no row
    // of its own yet.
    ASSERT_TRUE(CompanyCardsWorld::waitUntil([&] { return page.shownCards() == withoutRow(); }));
    for (const QString &rowKey : keysOf(*page.cards())) {
        EXPECT_TRUE(rowKey.startsWith(QStringLiteral("BETA:"))) << rowKey.toStdString();
    }
    // A card of the company before is not made any more.
    EXPECT_EQ(page.createCardViewModel(oldDeletion, &page), nullptr);

    addRow(QStringLiteral("BETA"), std::nullopt);
    ASSERT_TRUE(CompanyCardsWorld::waitUntil([&] { return page.shownCards() == kWithRow; }));
    // The cast gives null both for a missing card and for one of another type, so the assertion
    // after it covers both.
    auto *deletion = qobject_cast<CompanyDeletionCardViewModel *>(
        page.createCardViewModel(key(Id::companyDeletion, "BETA"), &page));
    ASSERT_TRUE(deletion);
    // The card gets its row asynchronously, so row() is dereferenced only once hasRow() holds.
    ASSERT_TRUE(CompanyCardsWorld::waitUntil([&] { return deletion->hasRow(); }));
    EXPECT_EQ(deletion->row()->companyCode, QStringLiteral("BETA"));
}

TEST_F(OfficeSettingsPageTest, ThePasswordCardChecksAgainstTheRowsHashAsItIsNow)
{
    addRow(CompanyCardsWorld::kCompany, std::nullopt);
    OfficeSettingsScreenViewModel page(world.container, world.localizer, mounts);
    ASSERT_TRUE(CompanyCardsWorld::waitUntil([&] { return page.shownCards() == kWithRow; }));
    auto *card =
        qobject_cast<ChangePasswordCardViewModel *>(page.createCardViewModel(key(Id::adminPassword), &page));
    ASSERT_TRUE(card);
    // Submits and waits for the check to finish, so that currentError() and changes are read after
    // the outcome. The new password and its repetition match, which leaves the current password as
    // the only thing that can be refused.
    const auto submitted = [&](const QString &current) {
        card->submit(current, QStringLiteral("nuova12"), QStringLiteral("nuova12"));
        EXPECT_TRUE(CompanyCardsWorld::waitUntil([&] { return !card->busy(); }));
    };

    // No hash stored: no current password passes, the empty one included.
    for (const QString &current : {QStringLiteral("vecchia1"), QStringLiteral(" "), QString()}) {
        submitted(current);
        EXPECT_FALSE(card->currentError().isEmpty()) << current.toStdString();
    }
    // A refused attempt must not reach the mounted change, whatever the card shows.
    EXPECT_TRUE(changes.isEmpty());

    // A hash that arrives later (a pull) is the one checked.
    setAdminPassword(PasswordHash::hash(QStringLiteral("vecchia1")));
    // The new hash has no visible effect on the list, as the first test shows, so there is nothing
    // to poll for and a fixed pause lets it reach the card.
    QTest::qWait(200);
    submitted(QStringLiteral("vecchia2"));
    EXPECT_EQ(card->currentError(), world.texts().passwordCurrentWrong());
    submitted(QStringLiteral("vecchia1"));
    EXPECT_EQ(card->currentError(), QString());
    // Exactly one entry: the four refused attempts, three without a hash and one with the wrong
    // password, left nothing behind.
    EXPECT_EQ(changes, QStringList{QStringLiteral("ACME/nuova12")});
}

} // namespace
