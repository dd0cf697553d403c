// The technician devices card in a real window with the Material style:
// rendered in Italian and German at a desktop and a phone width
// (<build>/renders/); the QR code in the picture reads back as the
// installer's address; the QR block beside the steps at 520 pixels of room
// and above them at 519; the third step with the company code as stored;
// the copy button; a text the encoder refuses leaves the box white.
#include "features/settings/presentation/cards/devices/qr_code_view.h"
#include "features/settings/presentation/cards/devices/technician_devices_card.h"

#include "build_settings.h"
#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"
#include "platform/qr_scanner.h"

#include "support/app_sessions.h"
#include "support/card_window.h"
#include "support/message_capture.h"
#include "support/theme_environment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_SettingsPlugin)

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

const QString kImports = QStringLiteral("import Vantoro.Settings");
const QString kCard = QStringLiteral(
    R"(TechnicianDevicesCard { objectName: "devicesCard"; width: parent.width; viewModel: window.viewModel })");
const QString kApkUrl = QStringLiteral("https://downloads.vantoro.example/android/vantoro-1.1.4.apk");

struct World {
    ProviderContainer container;
    Localizer localizer;
    std::unique_ptr<TechnicianDevicesCardViewModel> card;

    World(const QString &language, const QString &apkUrl)
    {
        localizer.setLocale(language);
        container.notifier(sessionProvider).setState(sessionOf(AppRole::office, "ACME7", "Ufficio"));
        card = std::make_unique<TechnicianDevicesCardViewModel>(container, localizer, apkUrl);
    }
    QMap<QString, QObject *> models() const { return {{QStringLiteral("viewModel"), card.get()}}; }
};

// The part of the picture that the item covers.
QImage pictureOf(const QImage &picture, QQuickItem *item)
{
    const qreal scale = picture.devicePixelRatio();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return picture.copy(QRectF(area.topLeft() * scale, area.size() * scale).toRect());
}

TEST(TechnicianDevicesCard, RenderedItsCodeReadsBackAsTheInstallerAddress)
{
    MessageCapture messages;
    for (const QString language : {"it", "de"}) {
        for (const int width : {1280, 390}) {
            const QString name = QStringLiteral("technician_devices_%1_%2").arg(language).arg(width);
            SCOPED_TRACE(name.toStdString());
            World world(language, kApkUrl);
            CardWindow view(kImports, kCard, world.models(), QSize(width, width == 390 ? 844 : 800));
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            ASSERT_TRUE(waitUntilShown(view.window, "techSetupQr"));
            expectTextsWhole(view.window, name);
            saveRender(view.window, name);
            // The picture as a file, as a phone's camera would see the screen.
            const QList<ScannedBarcode> read =
                decodeBarcodes(QImage(QStringLiteral(VANTORO_RENDER_DIR "/") + name + QStringLiteral(".png")));
            ASSERT_EQ(read.size(), 1);
            EXPECT_EQ(read.first().rawValue, kApkUrl);
            EXPECT_EQ(textOf(view.window, "techSetupStep3"),
                      world.localizer.catalogue().settingsTechSetupStep3(QStringLiteral("ACME7")));
            // The code fills the 168-pixel square of the white box.
            QQuickItem *qr = item(view.window, "techSetupQr");
            EXPECT_EQ(qr->width(), 168);
            EXPECT_EQ(qr->height(), 168);
        }
    }
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join("\n").toStdString();
}

TEST(TechnicianDevicesCard, TheCodeStandsBesideTheStepsFromFiveHundredTwentyPixelsOn)
{
    const struct {
        int room;
        bool beside;
    } cases[] = {{520, true}, {519, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.room);
        World world("it", kApkUrl);
        // The window keeps 16 at each side, the card pads its content by 16.
        CardWindow view(kImports, kCard, world.models(), QSize(c.room + 64, 900));
        ASSERT_TRUE(view.window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        QQuickItem *block = waitUntilShown(view.window, "techSetupBlock");
        ASSERT_TRUE(block);
        ASSERT_EQ(block->width(), c.room);
        QQuickItem *box = item(view.window, "techSetupQrBox");
        QQuickItem *steps = item(view.window, "techSetupSteps");
        const QRectF boxArea = box->mapRectToItem(block, QRectF(0, 0, box->width(), box->height()));
        const QRectF stepsArea = steps->mapRectToItem(block, QRectF(0, 0, steps->width(), steps->height()));
        if (c.beside) {
            EXPECT_EQ(boxArea.left(), 0);
            EXPECT_EQ(boxArea.top(), stepsArea.top());
            EXPECT_NEAR(stepsArea.left() - boxArea.right(), 20, 0.5);
            EXPECT_NEAR(stepsArea.right(), c.room, 0.5);
        } else {
            EXPECT_NEAR(boxArea.center().x(), c.room / 2.0, 0.5);
            EXPECT_NEAR(stepsArea.top() - boxArea.bottom(), 14, 0.5);
            EXPECT_NEAR(stepsArea.width(), c.room, 0.5);
        }
    }
}

TEST(TechnicianDevicesCard, CopyPutsTheAddressOnTheClipboardAndSaysSo)
{
    World world("it", kApkUrl);
    CardWindow view(kImports, kCard, world.models(), QSize(390, 844));
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
    QGuiApplication::clipboard()->clear();
    click(view.window, "techSetupCopyLink");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == kApkUrl; }, 3000));
    expectSnackBarOnTop(view.window, world.localizer.catalogue().settingsTechSetupLinkCopied());

    // Without a snack-bar host the clipboard is still set.
    appScaffoldMessengerKey().attach(nullptr);
    QGuiApplication::clipboard()->clear();
    world.card->copyLink();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kApkUrl);
}

// libqrencode refuses an empty text and one longer than the largest code
// holds: no modules, nothing painted, the box stays white.
TEST(TechnicianDevicesCard, ATextTheEncoderRefusesLeavesTheBoxWhite)
{
    EXPECT_FALSE(qrCodeModules(kApkUrl, 168).isEmpty());
    const QString tooLong(8000, QLatin1Char('x'));
    for (const QString &text : {QString(), tooLong}) {
        EXPECT_TRUE(qrCodeModules(text, 168).isEmpty()) << text.size();
    }
    // Every dark module of a code is enlarged by half a pixel, and the code
    // fills the side given.
    const QList<QRectF> modules = qrCodeModules(kApkUrl, 168);
    QRectF covered;
    for (const QRectF &module : modules) {
        covered |= module.adjusted(0, 0, -0.5, -0.5);
    }
    EXPECT_NEAR(covered.width(), 168, 0.01);

    for (const QString &text : {QString(), tooLong}) {
        SCOPED_TRACE(text.size());
        World world("it", text.isEmpty() ? QStringLiteral(" ") : text);
        CardWindow view(kImports, kCard, world.models(), QSize(1280, 800));
        ASSERT_TRUE(view.window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        QQuickItem *qr = waitUntilShown(view.window, "techSetupQr");
        ASSERT_TRUE(qr);
        qr->setProperty("text", text);
        const QImage box = pictureOf(saveRender(view.window, QStringLiteral("technician_devices_refused_%1").arg(text.size())), qr);
        ASSERT_FALSE(box.isNull());
        for (int y = 0; y < box.height(); ++y) {
            for (int x = 0; x < box.width(); ++x) {
                ASSERT_EQ(box.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
            }
        }
    }
}

} // namespace
