// The view models of the branding and certification cards over an office
// device whose cloud is out of reach: filling the fields once, the save with
// its trimmed texts, busy state and message, the logo tile's preference, the
// failures (the read-only refusal through the uncaught-error hook, another
// one also as commonErrorWithDetail), and the upload dialog's guards.
#include "branding_world.h"

#include "features/settings/presentation/cards/branding/branding_section_view_model.h"
#include "features/settings/presentation/cards/branding/certification_upload_dialog_model.h"
#include "features/settings/presentation/cards/branding/certifications_section_view_model.h"
#include "l10n/generated/app_localizations.h"

#include <QDir>
#include <QSignalSpy>

namespace {

// The cards under test read the same container that the repository helpers of the world write
// through. A row stored by storeRow therefore reaches a card as a change from elsewhere, without
// passing through the card's own save.
class BrandingViewModelsTest : public ::testing::Test {
protected:
    const AppLocalizations &texts() { return world.localizer.catalogue(); }
    // Fields not named here stay unset, so their columns are cleared on every call. The logo is
    // std::nullopt and stays as it is.
    void storeRow(const QString &displayName, const QString &address)
    {
        awaitTask(world.branding()->save(BrandingWorld::kCompany,
                                         {.displayName = displayName, .address = address}, std::nullopt));
    }

    BrandingWorld world;
};

} // namespace

TEST_F(BrandingViewModelsTest, FieldsAreFilledFromTheFirstRowOnlyAndTypedTextIsKeptAfterwards)
{
    BrandingSectionViewModel card(world.container, world.localizer);
    // Waiting for the provider's first value makes sure that filled() is checked after the answer
    // "no row" has come, not while the provider is still loading.
    ASSERT_TRUE(
        BrandingWorld::waitUntil([&] { return world.container.read(companyBrandingProvider).hasValue(); }));
    EXPECT_FALSE(card.filled());
    // Typed before any row arrives: the row's values replace it.
    card.setDisplayName(QStringLiteral("typed early"));
    storeRow(QStringLiteral("Rossi"), QStringLiteral("Via Roma 1"));
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return card.filled(); }));
    EXPECT_EQ(card.displayName(), QStringLiteral("Rossi"));
    EXPECT_EQ(card.address(), QStringLiteral("Via Roma 1"));
    // The phone was not stored. An unset column reads as an empty string in the card.
    EXPECT_EQ(card.phone(), QString());

    // Typed afterwards: a later change of the row (a pull) leaves it.
    card.setDisplayName(QStringLiteral("Rossi & figli"));
    storeRow(QStringLiteral("Bianchi"), QStringLiteral("Via Verdi 2"));
    // Nothing is expected to happen, so there is no condition to wait for. The fixed pause gives
    // the changed row time to reach the card and do harm if it could.
    QTest::qWait(200);
    EXPECT_EQ(card.displayName(), QStringLiteral("Rossi & figli"));
    // The address was not typed over and still keeps its first value: filling happens once for the
    // whole card, not field by field.
    EXPECT_EQ(card.address(), QStringLiteral("Via Roma 1"));
}

TEST_F(BrandingViewModelsTest, SavingStoresTrimmedTextsAndThePickedLogoThenSaysSo)
{
    BrandingSectionViewModel card(world.container, world.localizer);
    EXPECT_EQ(card.logoPath(), QString());

    const QString picked = world.pictureFile(QStringLiteral("logo.png"), QSize(600, 300), Qt::darkCyan);
    // The picker is given a single answer. The first pickLogo() uses it, and the second finds
    // none, which counts as a cancelled choice.
    world.picker.answers.append(picked);
    card.pickLogo();
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return card.hasPendingLogo(); }));
    EXPECT_EQ(card.logoPath(), picked);
    // The revision is kept because an unchanged path alone would not show whether the cancelled
    // pick had touched the tile.
    const QString firstRevision = card.logoRevision();
    // A cancelled second pick keeps the first.
    card.pickLogo();
    QTest::qWait(50);
    EXPECT_TRUE(card.hasPendingLogo());
    EXPECT_EQ(card.logoRevision(), firstRevision);

    // The three texts cover the trimming: "  Rossi  " becomes "Rossi", blanks alone become an
    // unset column, and the footer loses its trailing space but keeps the line break inside.
    card.setDisplayName(QStringLiteral("  Rossi  "));
    card.setAddress(QStringLiteral("   "));
    card.setFooterNote(QStringLiteral("Riga uno\nRiga due "));
    // The spy must exist before save(), since saving becomes true before that call returns. Two
    // signals are expected in all, one for the start and one for the end; a second save that was
    // not ignored would add more.
    QSignalSpy busy(&card, &BrandingSectionViewModel::savingChanged);
    card.save();
    EXPECT_TRUE(card.saving());
    card.save(); // ignored while saving
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return !card.saving(); }));
    EXPECT_EQ(busy.count(), 2);

    const std::optional<CompanyBrandingSetting> row = world.brandingRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->displayName, QStringLiteral("Rossi"));
    EXPECT_EQ(row->address, std::nullopt);
    EXPECT_EQ(row->footerNote, QStringLiteral("Riga uno\nRiga due"));
    // The path is dereferenced further down, so the test has to stop here if it is missing.
    ASSERT_TRUE(row->logoPlaceholder);
    EXPECT_EQ(world.uploads().size(), 1);
    EXPECT_EQ(world.snackBars, QStringList{texts().brandingSaved()});
    // The tile now shows the stored file.
    EXPECT_FALSE(card.hasPendingLogo());
    // The stored path comes from the row, which reaches the card on its own schedule after saving
    // has ended, so it is polled for.
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return card.logoPath() == *row->logoPlaceholder; }));
    // A replaced logo keeps its path, so the path cannot tell the old picture from the new one.
    // The row's updatedAt in milliseconds can, and it serves as the revision once no picked file
    // is pending.
    EXPECT_EQ(card.logoRevision(), QString::number(row->updatedAt.toMSecsSinceEpoch()));
}

TEST_F(BrandingViewModelsTest, AFailedSaveKeepsTheInputsAndTellsWhy)
{
    const QString picked = world.pictureFile(QStringLiteral("logo.png"), QSize(200, 200), Qt::red);
    // The cases run in this order on one world, and the second undoes the state the first has set.
    // A case added here has to clean up after its predecessor in the same way.
    const struct {
        const char *name;
        std::function<void()> arrange;
        bool detailShown;
    } cases[] = {
        {"read-only company", [] { TenantWriteGuard::setReadOnly(true); }, false},
        // A file where the logo folder belongs: the logo cannot be written.
        {"logo folder blocked",
         [&] {
             // With the guard still on, the refusal would come first and the blocked folder would
             // never be reached.
             TenantWriteGuard::setReadOnly(false);
             // The documents folder may not exist yet, and opening the blocker needs its parent
             // folder. The empty file then takes the name company_logo, so no folder of that name
             // can be created.
             QDir().mkpath(world.documents());
             QFile blocker(world.documents() + QStringLiteral("/company_logo"));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         true},
    };
    for (const auto &c : cases) {
        // Both lists belong to the world and outlive a round; entries left from the round before
        // would satisfy or spoil the checks below.
        world.snackBars.clear();
        world.uncaughtErrors.clear();
        c.arrange();
        // A new card for each case, because a failed save keeps its picked logo and texts, and
        // those would carry over.
        BrandingSectionViewModel card(world.container, world.localizer);
        world.picker.answers.append(picked);
        card.pickLogo();
        ASSERT_TRUE(BrandingWorld::waitUntil([&] { return card.hasPendingLogo(); })) << c.name;
        card.setDisplayName(QStringLiteral("Rossi"));
        card.save();
        ASSERT_TRUE(BrandingWorld::waitUntil([&] { return !card.saving(); })) << c.name;
        // The error is awaited separately from the busy state, so the order in which the two are
        // reported does not matter.
        ASSERT_TRUE(BrandingWorld::waitUntil([&] { return !world.uncaughtErrors.isEmpty(); })) << c.name;

        // Holds for the blocked folder as well: when the logo cannot be written, the texts that
        // came with it are not stored either.
        EXPECT_FALSE(world.brandingRow()) << c.name;
        EXPECT_TRUE(world.uploads().isEmpty()) << c.name;
        EXPECT_TRUE(card.hasPendingLogo()) << c.name;
        EXPECT_EQ(card.displayName(), QStringLiteral("Rossi")) << c.name;
        EXPECT_FALSE(world.snackBars.contains(texts().brandingSaved())) << c.name;
        // The card adds no message of its own to the read-only refusal, which goes to the
        // uncaught-error hook alone. The other failure shows one snack bar besides reaching the
        // hook.
        EXPECT_EQ(world.snackBars.size(), c.detailShown ? 1 : 0) << c.name;
        if (c.detailShown && !world.snackBars.isEmpty()) {
            // Filling the pattern with an empty detail and trimming it leaves the fixed wording in
            // front. The detail itself depends on the failure and is not compared.
            EXPECT_TRUE(
                world.snackBars.first().startsWith(texts().commonErrorWithDetail(QString()).trimmed()))
                << world.snackBars.first().toStdString();
        }
    }
}

TEST_F(BrandingViewModelsTest, TheUploadDialogStartsOnlyWithATitleAndAnImageAndClosesWhenStored)
{
    CertificationsSectionViewModel card(world.container, world.localizer);
    // The state is awaited first so that the later change to "list" is known to come from the
    // upload.
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return card.state() == QStringLiteral("empty"); }));
    // The dialog comes back as a raw pointer, and the test deletes it itself at the end.
    CertificationUploadDialogModel *dialog = card.createUploadDialog();
    QSignalSpy closed(dialog, &CertificationUploadDialogModel::closeRequested);
    EXPECT_EQ(dialog->chooseText(), texts().certificationsChooseImage());

    // A title without an image, then blanks with an image: nothing happens.
    dialog->setTitle(QStringLiteral("ISO 9001"));
    dialog->upload();
    world.picker.answers.append(world.pictureFile(QStringLiteral("badge.png"), QSize(300, 300), Qt::blue));
    dialog->chooseImage();
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return dialog->imageChosen(); }));
    EXPECT_EQ(dialog->chooseText(), texts().certificationsImageChosen());
    dialog->setTitle(QStringLiteral("   "));
    dialog->upload();
    // A refused upload gives no signal to wait for, so a short pause lets a wrongly started one
    // show itself in the checks that follow.
    QTest::qWait(100);
    EXPECT_FALSE(dialog->uploading());
    EXPECT_TRUE(world.badges().isEmpty());
    EXPECT_EQ(closed.count(), 0);

    dialog->setTitle(QStringLiteral("  ISO 9001 "));
    dialog->upload();
    EXPECT_TRUE(dialog->uploading());
    // wait() counts only signals sent after it begins. That works because upload() returns while
    // the work is still going on, as the check of uploading() just before shows.
    ASSERT_TRUE(closed.wait(10000));
    ASSERT_EQ(world.badges().size(), 1);
    // The title is trimmed on storing: "  ISO 9001 " becomes "ISO 9001". The same trimming makes
    // the title of blanks above count as none.
    EXPECT_EQ(world.badges().first().title, QStringLiteral("ISO 9001"));

    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return card.state() == QStringLiteral("list"); }));
    const QVariantMap row = card.badges()->rows().at(0);
    EXPECT_EQ(row.value(QStringLiteral("title")).toString(), QStringLiteral("ISO 9001"));
    EXPECT_EQ(row.value(QStringLiteral("imagePath")).toString(), world.badges().first().imagePlaceholder);
    // The confirmation text is asked for by id, and the card looks up the title for it.
    EXPECT_EQ(card.deleteBody(world.badges().first().id),
              texts().certificationsDeleteBody(QStringLiteral("ISO 9001")));
    delete dialog;
}

TEST_F(BrandingViewModelsTest, AFailedUploadKeepsTheDialogOpenWithItsInputs)
{
    CertificationsSectionViewModel card(world.container, world.localizer);
    CertificationUploadDialogModel *dialog = card.createUploadDialog();
    QSignalSpy closed(dialog, &CertificationUploadDialogModel::closeRequested);
    // The picker's answer has to be queued before chooseImage(), which would otherwise count as
    // cancelled.
    world.picker.answers.append(world.pictureFile(QStringLiteral("badge.png"), QSize(300, 300), Qt::blue));
    dialog->chooseImage();
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return dialog->imageChosen(); }));
    dialog->setTitle(QStringLiteral("ISO 9001"));

    // The guard goes on after the image has been chosen, so that the refusal can only come from
    // the upload.
    TenantWriteGuard::setReadOnly(true);
    dialog->upload();
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return !dialog->uploading(); }));
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return !world.uncaughtErrors.isEmpty(); }));
    // closeRequested is what ends the dialog, so no signal means that it stays open and the user
    // can try again with the same title and image.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(dialog->imageChosen());
    EXPECT_EQ(dialog->title(), QStringLiteral("ISO 9001"));
    // The refusal shows through the hook alone.
    EXPECT_TRUE(world.snackBars.isEmpty());
    EXPECT_TRUE(world.badges().isEmpty());
    delete dialog;
}

TEST_F(BrandingViewModelsTest, ABadgeWithoutItsImageHasNoAddressForThePlaceholder)
{
    // The row goes straight into the table, because an upload through the repository would write
    // an image file and fill in its path. The empty string leaves the badge without one.
    awaitTask(world.database()->insert(CompanyCertificationsCompanion::insert(
        QStringLiteral("Pulled"), QString(), {.id = 77, .companyCode = BrandingWorld::kCompany})));
    CertificationsSectionViewModel card(world.container, world.localizer);
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return card.state() == QStringLiteral("list"); }));
    EXPECT_EQ(card.badges()->rows().at(0).value(QStringLiteral("imagePath")).toString(), QString());

    // A badge without an image can be deleted like the others: the id is enough, and no file has
    // to exist.
    card.deleteBadge(77);
    ASSERT_TRUE(BrandingWorld::waitUntil([&] { return card.state() == QStringLiteral("empty"); }));
}
