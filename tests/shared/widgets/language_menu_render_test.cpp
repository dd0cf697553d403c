// Renders the language menu on a dark page background, opened, with the
// Material style in a real window, and writes the picture to
// <build>/renders/language_menu.png; and makes the button over several
// frames, its menu's entries then still in table order.
#include "shared/widgets/language_menu_controller.h"

#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"

#include "support/fake_preferences.h"
#include "support/message_capture.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQml/qqmlincubator.h>

#include <gtest/gtest.h>

#include <iostream>

Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)

namespace {

// Incubates the least it can at each turn of the event loop, so that the
// objects of an asynchronous creation are made each in a turn of its own.
class StepIncubationController : public QObject, public QQmlIncubationController {
public:
    StepIncubationController()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { incubateFor(0); });
    }

protected:
    void incubatingObjectCountChanged(int count) override
    {
        if (count > 0) {
            m_timer.start();
        } else {
            m_timer.stop();
        }
    }

private:
    QTimer m_timer;
};

// The menu's entries in order, the divider's included.
QList<QQuickItem *> entries(QObject *menu)
{
    QList<QQuickItem *> items;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
        items << item;
    }
    return items;
}

// The menu's controller on a device in American English, Romanian chosen
// last, and the engine of the window that shows it (its property
// `controller`) with the Material style.
class LanguageMenuRenderTest : public ::testing::Test {
protected:
    LanguageMenuRenderTest()
    {
        preferences.setBool(LanguageStorage::kInstallerAppliedKey, true);
        preferences.setString(LanguageStorage::kLastUsedKey, QStringLiteral("ro"));
        container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("en-US")});
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // The module's qmldir and QML files are compiled into the resources under ":/Vantoro/Widgets".
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(&controller)}});
    }

    // Loads the window of 360 × 640 with `content` and waits until it
    // shows; null if it does not.
    QQuickWindow *show(const QString &content)
    {
        engine.loadData(QStringLiteral(R"(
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
                %1
            }
        )")
                            .arg(content)
                            .toUtf8());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    FakePreferences preferences;
    ProviderContainer container;
    Localizer localizer;
    const LocalizerBinding binding{container, localizer};
    LanguageMenuController controller{container, localizer};
    StepIncubationController stepIncubation;
    QQmlApplicationEngine engine;
};

} // namespace

TEST_F(LanguageMenuRenderTest, ButtonAndOpenMenu)
{
    QQuickWindow *window = show(QStringLiteral(R"(
        color: "#1f4f2f"
        Material.theme: Material.Light

        LanguageMenuButton {
            objectName: "languageMenu"
            x: 12
            y: 12
            controller: window.controller
            color: "white"
        }
    )"));
    ASSERT_TRUE(window);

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
    for (QQuickItem *item : entries(menu)) {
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

// Made over several frames, as a page is beneath the splash: no warning,
// and the menu's entries stand in table order.
TEST_F(LanguageMenuRenderTest, MadeOverSeveralFrames)
{
    MessageCapture messages;
    engine.setIncubationController(&stepIncubation);
    QQuickWindow *window = show(QStringLiteral(R"(
        Loader {
            objectName: "loader"
            active: false
            asynchronous: true
            sourceComponent: LanguageMenuButton {
                controller: window.controller
            }
        }
    )"));
    ASSERT_TRUE(window);
    auto *loader = window->findChild<QQuickItem *>(QStringLiteral("loader"));
    ASSERT_TRUE(loader);
    loader->setProperty("active", true);
    ASSERT_TRUE(
        QTest::qWaitFor([loader] { return loader->property("item").value<QObject *>() != nullptr; }, 5000));

    QObject *menu = loader->property("item").value<QObject *>()->property("menu").value<QObject *>();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QQuickItem *item : entries(menu)) {
        texts << (item ? item->property("text").toString() : QStringLiteral("?"));
    }
    QStringList expected{controller.deviceText(), QString()};
    for (const QVariant &language : controller.languageItems()) {
        expected << language.toMap().value(QStringLiteral("text")).toString();
    }
    EXPECT_EQ(texts.join(QStringLiteral(", ")).toStdString(),
              expected.join(QStringLiteral(", ")).toStdString());
    EXPECT_EQ(messages.warnings().join(QLatin1Char('\n')).toStdString(), "");
}
