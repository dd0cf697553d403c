// The window of the settings pages' Qt Quick and render tests: the page the
// program mounts in the technician's home or the client portal, made from
// the program's own mounts (src/app/app_pages.cpp) with its real cards,
// filling the window, under the snack-bar host of the window's messenger.
// Each test binary includes this header once.
#pragma once

#include "member_settings_world.h"

#include "app/app_pages.h"
#include "core/tour/tour_anchor_registry.h"
#include "features/support/support_contacts.h"
#include "features/tour/presentation/providers/tour_providers.h"

#include "support/fake_url_launcher.h"
#include "support/message_capture.h"
#include "support/render_support.h"
#include "support/snack_bar_recorder.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

enum class MemberPage { technician, client };

inline const char *const kMemberSettingsWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets

ApplicationWindow {
    id: window
    required property ScaffoldMessenger messenger
    required property url page
    required property QtObject pageModel
    visible: true
    color: AppTheme.pageBackground

    Loader {
        objectName: "pageHost"
        anchors.fill: parent
        Component.onCompleted: setSource(window.page, { viewModel: window.pageModel })
    }
    SnackBarHost {
        objectName: "snackBarHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// The page's view model as the program makes it for the section or tab.
inline QObject *makeMemberSettingsPage(MemberSettingsWorld &world, MemberPage page, QString *address)
{
    if (page == MemberPage::technician) {
        const TechnicianSectionMount *mount =
            sectionMountOf(technicianSectionMounts(), TechnicianScreenId::impostazioni);
        EXPECT_TRUE(mount);
        *address = mount->page;
        return mount->viewModel(*world.container, world.localizer, nullptr);
    }
    for (const ClientTabMount &mount : clientTabMounts()) {
        if (mount.id == ClientTabId::impostazioni) {
            *address = mount.page;
            return mount.viewModel(*world.container, world.localizer, ClientPortalPageInputs{}, nullptr);
        }
    }
    ADD_FAILURE() << "no mount of the client's settings tab";
    return nullptr;
}

// The world with the session of the page's member (its row pulled or not)
// and the support contacts of the technician's support card.
class MemberSettingsScene : public MemberSettingsWorld {
public:
    static inline const QString kPassword = QStringLiteral("vecchia1");

    MemberSettingsScene(const QString &language, MemberPage page, bool rowPulled)
        : MemberSettingsWorld(language), m_page(page)
    {
        preferences.setString(support_contacts::kEmailKey, QStringLiteral("assistenza@vantoro.it"));
        preferences.setString(support_contacts::kWhatsappKey, QStringLiteral("+39 333 1234567"));
        container->read(tourAnchorRegistryProvider);
        if (page == MemberPage::technician) {
            if (rowPulled) {
                addTechnician(kTechnicianId, kPassword);
            }
            signInTechnician(kTechnicianId);
        } else {
            if (rowPulled) {
                addClient(kClientId, kPassword);
            }
            signInClient(kClientId);
        }
    }

    AppRole role() const { return m_page == MemberPage::technician ? AppRole::technician : AppRole::client; }
    MemberPage page() const { return m_page; }

    FakeUrlLauncher launcher;

private:
    MemberPage m_page;
};

// A QML error or warning while the view lives fails the test.
struct MemberSettingsView {
    MessageCapture messages;
    SnackBarRecorder snackBars;
    std::unique_ptr<QObject> pageModel;
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow *window = nullptr;

    MemberSettingsView(MemberSettingsScene &scene, QSize size)
    {
        QString address;
        pageModel.reset(makeMemberSettingsPage(scene, scene.page(), &address));
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({
            {QStringLiteral("messenger"), QVariant::fromValue(&snackBars.messenger)},
            {QStringLiteral("page"), QUrl(address)},
            {QStringLiteral("pageModel"), QVariant::fromValue(pageModel.get())},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kMemberSettingsWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
        if (window && QTest::qWaitForWindowExposed(window)) {
            QTest::mouseMove(window, QPoint(size.width() - 2, size.height() - 2));
        }
    }
    ~MemberSettingsView()
    {
        engine.reset();
        pageModel.reset();
        EXPECT_EQ(messages.qmlWarnings(), QStringList());
    }

    QQuickItem *page() const { return render_support::findItem(window, QStringLiteral("settingsPage")); }
    // The card of that name as it shows, or null.
    QQuickItem *card(const QString &name) const
    {
        QQuickItem *item = render_support::findItem(window, QStringLiteral("card_") + name);
        return item && item->isVisible() ? item : nullptr;
    }
    // The names of the cards shown, top to bottom.
    QStringList shownCards() const
    {
        QList<QQuickItem *> cards;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->objectName().startsWith(QStringLiteral("card_")) && item->isVisible()) {
                cards.append(item);
                return;
            }
            for (QQuickItem *child : item->childItems()) {
                collect(child);
            }
        };
        collect(window->contentItem());
        std::sort(cards.begin(), cards.end(), [this](QQuickItem *a, QQuickItem *b) {
            return a->mapToItem(window->contentItem(), QPointF()).y() <
                   b->mapToItem(window->contentItem(), QPointF()).y();
        });
        QStringList names;
        for (QQuickItem *card : cards) {
            names.append(card->objectName().mid(5));
        }
        return names;
    }
    // Scrolls the page so that the item shows in the window.
    void scrollTo(QQuickItem *item)
    {
        QQuickItem *flickable = page();
        const qreal y =
            item->mapToItem(flickable->property("contentItem").value<QQuickItem *>(), QPointF()).y();
        const qreal most = std::max(0.0, flickable->property("contentHeight").toReal() - flickable->height());
        flickable->setProperty("contentY", std::clamp(y - 16, 0.0, most));
        QTest::qWait(50);
    }
};
