// The windows in which the campaign views are driven and rendered: the
// office's campaigns section, or the client's campaigns tab, with the
// snack-bar host of the application's messenger above it.
#pragma once

#include "campaign_views_world.h"

#include "features/campaigns/presentation/screens/client_campaigns_view_model.h"
#include "features/campaigns/presentation/screens/office_campaigns_view_model.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest/qtestkeyboard.h>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_CampaignsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_MapPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

inline const char *const kOfficeCampaignsWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Campaigns

ApplicationWindow {
    id: window
    required property OfficeCampaignsViewModel campaigns
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground

    OfficeCampaignsSection {
        objectName: "campaignsSection"
        anchors.fill: parent
        viewModel: window.campaigns
    }
    SnackBarHost {
        objectName: "snackHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// The messenger is a plain var here because the shared constructor passes the same initial
// properties to both windows. There is no SnackBarHost, so a snack bar raised in this window is
// checked through the world's recorded lists.
inline const char *const kClientCampaignsWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Campaigns

ApplicationWindow {
    id: window
    required property ClientCampaignsViewModel campaigns
    property var messenger
    visible: true
    color: AppTheme.pageBackground

    ClientCampaignsTab {
        objectName: "clientCampaignsTab"
        anchors.fill: parent
        viewModel: window.campaigns
    }
}
)";

// The window over a world, with the view model it shows.
struct CampaignWindow {
    // Owned here, while the QML holds a plain pointer to it, so it has to outlive the window.
    std::unique_ptr<QObject> viewModel;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Belongs to the engine. It stays null when the QML fails to load, so check it before driving
    // the window.
    QQuickWindow *window = nullptr;

    // The world must outlive this object: the view model is built on its container and localizer,
    // and the QML points at its messenger.
    CampaignWindow(CampaignViewsWorld &world, QSize size)
        : CampaignWindow(world, size, std::make_unique<OfficeCampaignsViewModel>(world.container, world.localizer),
                         kOfficeCampaignsWindow)
    {
    }
    // The client id as third argument is what selects the client's tab instead of the office
    // section.
    CampaignWindow(CampaignViewsWorld &world, QSize size, qint64 clientId)
        : CampaignWindow(world, size,
                         std::make_unique<ClientCampaignsViewModel>(world.container, world.localizer, clientId),
                         kClientCampaignsWindow)
    {
    }
    ~CampaignWindow()
    {
        // The window goes before the view model it shows.
        engine.reset();
    }

    // Null in a window built for a client, since the cast checks the real type of the view model.
    OfficeCampaignsViewModel *office() const { return qobject_cast<OfficeCampaignsViewModel *>(viewModel.get()); }
    QQuickItem *find(const QString &name) const { return render_support::findItem(window, name); }
    QQuickItem *card(qint64 id) const { return find(QStringLiteral("campaignCard:") + QString::number(id)); }
    // The text of the first item of that name in the window (dialogs
    // included).
    QString textOf(const QString &name) const
    {
        // A missing item and an item without text both give an empty string, so an empty result
        // does not prove that the item is there.
        QQuickItem *label = find(name);
        return label ? label->property("text").toString() : QString();
    }
    void click(const QString &name) const
    {
        QQuickItem *item = render_support::waitUntilShown(window, name);
        // A failed assertion leaves this helper only. The failure is recorded, but the calling
        // test carries on with its next line.
        ASSERT_TRUE(item) << name.toStdString();
        render_support::click(window, item);
    }
    // The tab of that kind.
    void showTab(bool adulticide) const
    {
        click(adulticide ? QStringLiteral("adulticideTabButton") : QStringLiteral("larvicideTabButton"));
    }
    // Taps the card's title once the list shows it.
    void open(qint64 id) const
    {
        QQuickItem *shown = render_support::waitUntilShown(window, QStringLiteral("campaignCard:") + QString::number(id));
        ASSERT_TRUE(shown);
        // The search starts at the card, because a search from the window could give the title of
        // another card.
        render_support::click(window, render_support::findItem(shown, QStringLiteral("campaignTitle")));
    }
    // The create dialog's content while it is open, else null.
    QQuickItem *dialog() const { return find(QStringLiteral("campaignNameField")); }
    void typeName(const QString &text) const
    {
        QQuickItem *field = render_support::waitUntilShown(window, QStringLiteral("campaignNameField"));
        ASSERT_TRUE(field);
        // Key events are sent to the window, which hands them to the item with active focus;
        // without this line the field would get none of them.
        field->forceActiveFocus();
        // Any earlier text is removed first, so the field ends up with the given text alone.
        field->setProperty("text", QString());
        for (const QChar c : text) {
            // Takes a single byte, so keep to plain ASCII names: toLatin1 gives 0 for a character
            // outside Latin-1.
            QTest::keyClick(window, c.toLatin1());
        }
    }

private:
    // Takes over the model before the engine exists, following the order in which the members are
    // declared.
    CampaignWindow(CampaignViewsWorld &world, QSize size, std::unique_ptr<QObject> model, const char *qml)
        : viewModel(std::move(model)), engine(std::make_unique<QQmlApplicationEngine>())
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Has to come before loadData, since required properties need their values while the root
        // object is being created. The model goes in as a QObject pointer and QML checks it
        // against the property's type.
        engine->setInitialProperties({
            {QStringLiteral("campaigns"), QVariant::fromValue(viewModel.get())},
            {QStringLiteral("messenger"), QVariant::fromValue(&world.messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(qml);
        // A QML error leaves the list of root objects empty, and first() must not be called on an
        // empty list.
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
};
