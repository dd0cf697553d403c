// Renders the branding group's cards under a virtual X server with the
// Material style, desktop and phone, German and Italian: the letterhead card
// empty and filled with a stored logo, the badges card empty and with badges
// with and without images, its upload dialog with a chosen image, and the
// delete confirmation. The pictures go to <build>/renders/; every text is
// checked for clipping and overlap.
#include "branding_window.h"

#include "features/settings/presentation/cards/branding/branding_section_view_model.h"
#include "features/settings/presentation/cards/branding/certifications_section_view_model.h"
#include "support/theme_environment.h"

#include <QPainter>

namespace {

// Each test body opens a card in a window over its view model, waits until the wanted state is on
// screen and calls render, which checks the texts and saves the picture. The states build on each
// other within one world: the empty card comes first, because the rows stored after it stay for
// the later pictures. A new world is made for each language and size, so no run sees the rows of
// another. The theme environment is registered while globals are initialised, before a test body
// runs.
const auto *const themeEnvironment = render_support::addThemeEnvironment();

const struct {
    const char *name;
    QSize size;
} kSizes[] = {{"desktop", {1280, 800}}, {"phone", {390, 844}}};

// Returns PNG bytes of a coloured disc with centred text. The disc is 300 wide at offset 10 in a
// 320 image, which leaves a transparent margin of 10 on each side.
QByteArray badgeImage(QColor colour, const QString &text)
{
    QImage image(320, 320, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the corners outside the disc need this fill.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is encoded below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(10, 10, 300, 300));
        // Text is drawn with the pen, so the NoPen that kept an outline off the disc has to be
        // replaced first.
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(64);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The dialog pictures pass the name of an item in the dialog as checked; the card pictures leave
// it empty.
void render(BrandingCardWindow &view, const QString &name, const QString &checked = QString())
{
    // An earlier click leaves the pointer on a control, and its hover look would end up in the
    // picture; the wait gives such effects time to fade.
    QTest::mouseMove(view.window, QPoint(1, 1));
    QTest::qWait(300);
    view.expectTextsFit(checked, QStringLiteral("certificationTitle"));
    render_support::saveRender(view.window, name);
}

// Runs the body four times, two languages by two sizes. A failed ASSERT inside the body leaves
// only that call, so the remaining combinations still run.
template <typename Body> void eachLanguageAndSize(Body body)
{
    for (const char *language : {"de", "it"}) {
        for (const auto &size : kSizes) {
            SCOPED_TRACE(std::string(language) + " " + size.name);
            BrandingWorld world;
            world.localizer.setLocale(language);
            // The suffix keeps the runs from overwriting each other's pictures: German on the
            // desktop gives "-desktop-de", so "branding-empty" becomes
            // "branding-empty-desktop-de".
            body(world, size.size, QStringLiteral("-%1-%2").arg(size.name, language));
        }
    }
}

} // namespace

TEST(BrandingRender, Letterhead)
{
    eachLanguageAndSize([](BrandingWorld &world, QSize size, const QString &suffix) {
        {
            // The view holds a pointer to the model, so the model is declared first and destroyed
            // last. Both are gone before the row is saved.
            BrandingSectionViewModel model(world.container, world.localizer);
            BrandingCardWindow view(world, BrandingCardWindow::Card::branding, size, &model);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "brandingLogoIcon"));
            render(view, "branding-empty" + suffix);
        }
        awaitTask(
            world.branding()->save(BrandingWorld::kCompany,
                                   {.displayName = QStringLiteral("Rossi Disinfestazioni S.r.l."),
                                    .address = QStringLiteral("Via Giuseppe Garibaldi 128, 20121 Milano"),
                                    .vatNumber = QStringLiteral("IT01234567890"),
                                    .phone = QStringLiteral("+39 02 1234 5678"),
                                    .email = QStringLiteral("ufficio@rossi-disinfestazioni.it"),
                                    .website = QStringLiteral("www.rossi-disinfestazioni.it"),
                                    .footerNote = QStringLiteral("Pronto intervento 24 ore su 24, "
                                                                 "anche nei giorni festivi.")},
                                   badgeImage(QColor(16, 35, 71), QStringLiteral("RD"))));
        // A new model and window, opened after the save, start from the stored row.
        BrandingSectionViewModel model(world.container, world.localizer);
        BrandingCardWindow view(world, BrandingCardWindow::Card::branding, size, &model);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.shows("brandingLogoIcon"); }));
        render(view, "branding-filled" + suffix);
    });
}

TEST(BrandingRender, Badges)
{
    eachLanguageAndSize([](BrandingWorld &world, QSize size, const QString &suffix) {
        {
            CertificationsSectionViewModel model(world.container, world.localizer);
            BrandingCardWindow view(world, BrandingCardWindow::Card::certifications, size, &model);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "certificationsEmpty"));
            render(view, "certifications-empty" + suffix);
        }
        const auto repository = world.certifications();
        awaitTask(repository->upload(badgeImage(QColor(47, 191, 113), QStringLiteral("ISO")),
                                     BrandingWorld::kCompany, QStringLiteral("ISO 9001:2015 Qualità")));
        // Moving the clock on keeps the uploads from sharing a time.
        world.clock.advanceSecs(1);
        awaitTask(repository->upload(badgeImage(QColor(255, 107, 53), QStringLiteral("HACCP")),
                                     BrandingWorld::kCompany, QStringLiteral("HACCP")));
        world.clock.advanceSecs(1);
        // Pulled from another device before its image arrived.
        const qint64 pulled = 4711;
        // Inserted directly with an empty image path, since an upload would bring an image. The
        // fixed id lets the chip be found by name below.
        awaitTask(world.database()->insert(CompanyCertificationsCompanion::insert(
            QStringLiteral("Certificazione ambientale UNI EN ISO 14001 (in arrivo)"), QString(),
            {.id = pulled, .companyCode = BrandingWorld::kCompany})));

        CertificationsSectionViewModel model(world.container, world.localizer);
        BrandingCardWindow view(world, BrandingCardWindow::Card::certifications, size, &model);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        ASSERT_TRUE(
            render_support::waitUntilShown(view.window, "certificationChip:" + QString::number(pulled)));
        // Of the three badges only the two uploaded ones have an image, so the count settles at 1
        // + 1 + 0 = 2. A chip not yet created counts as 0 and the wait goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            int ready = 0;
            for (const CompanyCertification &badge : world.badges()) {
                QQuickItem *chip = view.find("certificationChip:" + QString::number(badge.id));
                QQuickItem *image = chip ? render_support::findItem(chip, "certificationImage") : nullptr;
                ready += image && image->isVisible();
            }
            return ready == 2;
        }));
        render(view, "certifications-list" + suffix);

        // The picker's answer has to be queued before the click that asks for it.
        world.picker.answers.append(
            world.pictureFile(QStringLiteral("badge.png"), QSize(300, 300), Qt::blue));
        view.click("certificationsAdd");
        ASSERT_TRUE(render_support::waitUntilShown(view.window, "certificationChooseImage"));
        view.click("certificationChooseImage");
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return view.textOf("certificationChooseText") ==
                   world.localizer.catalogue().certificationsImageChosen();
        }));
        view.type("certificationTitleField", "ISO 45001");
        render(view, "certifications-upload-dialog" + suffix, "certificationUploadContent");
        view.click("certificationCancel");
        // The dialog must be gone before the next click, which is meant for a chip on the card.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.find("certificationUploadContent"); }));

        QQuickItem *chip = view.find("certificationChip:" + QString::number(pulled));
        ASSERT_TRUE(chip);
        // The delete button has the same name in every chip, so it is searched for inside this
        // one. The deletion is never confirmed; only the question is rendered.
        render_support::click(view.window, render_support::findItem(chip, "certificationDelete"));
        ASSERT_TRUE(render_support::waitUntilShown(view.window, "confirmationMessage"));
        render(view, "certifications-delete" + suffix, "confirmationMessage");
    });
}
