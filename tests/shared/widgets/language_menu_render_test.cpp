// Renders the language menu on a dark page background, opened, with the
// Material style in a real window, and writes the picture to
// <build>/renders/language_menu.png.
#include "shared/widgets/language_menu_controller.h"

#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"

#include "support/fake_preferences.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <iostream>

Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)

TEST(LanguageMenuRenderTest, ButtonAndOpenMenu)
{
    FakePreferences preferences;
    preferences.setBool(LanguageStorage::kInstallerAppliedKey, true);
    preferences.setString(LanguageStorage::kLastUsedKey, QStringLiteral("ro"));
    ProviderContainer container;
    container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("en-US")});
    Localizer localizer;
    const LocalizerBinding binding(container, localizer);
    LanguageMenuController controller(container, localizer);

    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    // The module's qmldir and QML files are compiled into the resources under ":/Vantoro/Widgets".
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&controller)}});
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        import Vantoro.Widgets

        ApplicationWindow {
            id: window
            required property LanguageMenuController controller
            width: 360
            height: 640
            visible: true
            color: "#1f4f2f"
            Material.theme: Material.Light

            LanguageMenuButton {
                objectName: "languageMenu"
                x: 12
                y: 12
                controller: window.controller
                color: "white"
            }
        }
    )");
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    auto *button = window->findChild<QQuickItem *>(QStringLiteral("languageMenu"));
    ASSERT_TRUE(button);
    EXPECT_GT(button->width(), 60);
    QObject *menu = button->property("menu").value<QObject *>();
    ASSERT_TRUE(menu);
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, 5000));
    // The entries: the device's language, a divider, the nine languages.
    EXPECT_EQ(menu->property("count").toInt(), 11);
    QTest::qWait(300); // let the opening transition end

    const QImage picture = window->grabWindow();
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VANTORO_RENDER_DIR)));
    const QString path = QStringLiteral(VANTORO_RENDER_DIR "/language_menu.png");
    ASSERT_TRUE(picture.save(path));
    std::cout << "rendered " << path.toStdString() << std::endl;

    // The menu's light surface covers the dark page below the button.
    const QRect below(20, 80, 150, 450);
    int light = 0;
    for (int y = below.top(); y <= below.bottom(); ++y) {
        for (int x = below.left(); x <= below.right(); ++x) {
            light += picture.pixelColor(x, y).lightness() > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(light, below.width() * below.height() * 8 / 10) << "the open menu should show under the button";

    // A click on an entry chooses its language and closes the menu.
    QQuickItem *german = nullptr;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
        if (item && item->property("text").toString() == QStringLiteral("Deutsch")) {
            german = item;
        }
    }
    ASSERT_TRUE(german);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      german->mapToScene(QPointF(german->width() / 2, german->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->property("visible").toBool(); }, 5000));
    EXPECT_EQ(controller.currentName(), QStringLiteral("Deutsch"));
    EXPECT_EQ(localizer.localeName(), QStringLiteral("de"));
    EXPECT_EQ(preferences.getString(LanguageStorage::kLastUsedKey), QStringLiteral("de"));
}
