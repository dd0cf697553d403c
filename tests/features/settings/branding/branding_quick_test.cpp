// The branding group's cards driven through their QML in a window under a
// virtual X server, over an office device whose cloud is out of reach:
// typing the letterhead and saving it, the logo chosen through the fake
// picker and shown at once (and the icon once its file has gone), a
// blank-title badge upload doing nothing, a badge uploaded and deleted after
// its confirmation.
#include "branding_window.h"

#include "features/settings/presentation/cards/branding/branding_section_view_model.h"
#include "features/settings/presentation/cards/branding/certifications_section_view_model.h"
#include "l10n/generated/app_localizations.h"

namespace {

class BrandingQuickTest : public ::testing::Test {
protected:
    BrandingWorld world;
};

} // namespace

TEST_F(BrandingQuickTest, TypingTheLetterheadAndALogoThenSaving)
{
    BrandingSectionViewModel model(world.container, world.localizer);
    BrandingCardWindow view(world, BrandingCardWindow::Card::branding, QSize(1280, 800), &model);
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));

    // The logo through the picker: the tile shows it before it is saved.
    world.picker.answers.append(world.pictureFile(QStringLiteral("logo.png"), QSize(800, 400), Qt::darkCyan));
    view.click("brandingLogoTile");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.shows("brandingLogoIcon"); }));
    ASSERT_EQ(world.picker.requests.size(), 1);
    EXPECT_TRUE(world.picker.requests.first().extensions.contains(QStringLiteral("png")));

    view.type("brandingDisplayName", "Rossi Srl ");
    view.type("brandingPhone", "02 123456");
    view.type("brandingFooterNote", "Riga del piede");
    view.click("brandingSave");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return world.snackBars.contains(world.localizer.catalogue().brandingSaved()); }));
    EXPECT_FALSE(model.saving());
    EXPECT_EQ(view.textOf("brandingSaveLabel"), world.localizer.catalogue().commonSave());

    const std::optional<CompanyBrandingSetting> row = world.brandingRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->displayName, QStringLiteral("Rossi Srl"));
    EXPECT_EQ(row->phone, QStringLiteral("02 123456"));
    EXPECT_EQ(row->footerNote, QStringLiteral("Riga del piede"));
    EXPECT_EQ(row->address, std::nullopt);
    ASSERT_TRUE(row->logoPlaceholder);
    EXPECT_TRUE(QFile::exists(*row->logoPlaceholder));
    // The tile now shows the stored logo.
    EXPECT_FALSE(model.hasPendingLogo());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.shows("brandingLogoIcon"); }));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();

    // A stored logo whose file has gone shows the shop-front icon.
    ASSERT_TRUE(QFile::remove(*row->logoPlaceholder));
    BrandingSectionViewModel reopened(world.container, world.localizer);
    BrandingCardWindow again(world, BrandingCardWindow::Card::branding, QSize(1280, 800), &reopened);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again.window));
    EXPECT_TRUE(render_support::waitUntilShown(again.window, "brandingLogoIcon"));
    EXPECT_EQ(again.textOf("brandingDisplayName"), QStringLiteral("Rossi Srl"));
}

TEST_F(BrandingQuickTest, ABlankTitleUploadsNothingAndATitledBadgeIsStoredThenDeleted)
{
    CertificationsSectionViewModel model(world.container, world.localizer);
    BrandingCardWindow view(world, BrandingCardWindow::Card::certifications, QSize(390, 844), &model);
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
    ASSERT_TRUE(render_support::waitUntilShown(view.window, "certificationsEmpty"));

    world.picker.answers.append(world.pictureFile(QStringLiteral("badge.png"), QSize(300, 300), Qt::blue));
    view.click("certificationsAdd");
    ASSERT_TRUE(render_support::waitUntilShown(view.window, "certificationChooseImage"));
    view.click("certificationChooseImage");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view.textOf("certificationChooseText") ==
               world.localizer.catalogue().certificationsImageChosen();
    }));
    view.type("certificationTitleField", "   ");
    view.click("certificationUpload");
    QTest::qWait(300);
    EXPECT_TRUE(view.shows("certificationUploadContent"));
    EXPECT_TRUE(world.badges().isEmpty());
    EXPECT_TRUE(world.snackBars.isEmpty());

    view.type("certificationTitleField", "ISO 9001");
    view.click("certificationUpload");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.find("certificationUploadContent"); }));
    ASSERT_EQ(world.badges().size(), 1);
    const qint64 id = world.badges().first().id;
    ASSERT_TRUE(render_support::waitUntilShown(view.window, "certificationChip:" + QString::number(id)));

    QQuickItem *chip = view.find("certificationChip:" + QString::number(id));
    render_support::click(view.window, render_support::findItem(chip, "certificationDelete"));
    ASSERT_TRUE(render_support::waitUntilShown(view.window, "confirmationMessage"));
    EXPECT_EQ(view.textOf("confirmationMessage"),
              world.localizer.catalogue().certificationsDeleteBody(QStringLiteral("ISO 9001")));
    view.click("confirmationConfirm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.badges().isEmpty(); }));
    ASSERT_TRUE(render_support::waitUntilShown(view.window, "certificationsEmpty"));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}
