// The billing screens' test world and window: a provider container over the
// backend stand-in (signed in as the operator or as an office), a local
// database in a scratch folder, the screens' localizer, the recorded snack
// bars, the fake save dialog; and a window that shows the billing panel, a
// card, or a bare page over which a dialog opens, with the snack-bar host
// above it.
#pragma once

#include "features/billing/presentation/dialogs/billing_profile_dialog_model.h"
#include "features/billing/presentation/dialogs/billing_settings_dialog_model.h"
#include "features/billing/presentation/dialogs/invoice_dialog_model.h"
#include "features/billing/presentation/providers/billing_providers.h"
#include "features/billing/presentation/widgets/billing_panel_model.h"
#include "features/billing/presentation/widgets/billing_profile_card_model.h"
#include "features/billing/presentation/widgets/billing_settings_card_model.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/backend_client_setup.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "shared/widgets/scaffold_messenger.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/fake_file_picker.h"
#include "support/render_support.h"
#include "support/scoped_env.h"
#include "support/text_layout_check.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/qtestkeyboard.h>

#include <algorithm>
#include <memory>

// Lets a test drive the billing views through a real window. BillingWorld sets up what the views
// depend on: a scratch data folder, a provider container with a backend client, the localizer and
// lists that collect snack bars and uncaught errors. BillingWindow then builds its QML from a
// string, hands the world's texts and messenger to it and offers lookups, clicks, typing and
// layout checks by object name. The window keeps a pointer to the world's messenger, so the world
// has to be created first and destroyed last. The plugin imports link the statically built QML
// modules that the string names.
Q_IMPORT_QML_PLUGIN(Vantoro_BillingPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

class BillingWorld {
public:
    // The order counts: the data folder is redirected before the container is first used, and the
    // client is read once its set-up has been awaited.
    BillingWorld(QUrl backend, QString publishableKey)
    {
        // The lambda captures this, so it may not stay installed longer than the world lives; the
        // handler it replaces is kept for the destructor to put back.
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        // On Linux this variable is the base of the user's data folder, so files that would go
        // there land in the scratch folder.
        env.set("XDG_DATA_HOME", dir.path().toUtf8());
        localizer.setLocale(QStringLiteral("de"));
        awaitTask(initializeBackendClient(container, std::move(backend), std::move(publishableKey), store));
        client = container.read(supabaseClientProvider).value();
        client->setRequestTimeout(std::chrono::seconds(5));
        // The key is reached through a free function rather than a member, so it has to be
        // detached again before messenger goes away.
        appScaffoldMessengerKey().attach(&messenger);
        QObject::connect(&messenger, &ScaffoldMessenger::snackBarRequested,
                         [this](const QString &text) { snackBars.append(text); });
    }
    ~BillingWorld()
    {
        appScaffoldMessengerKey().attach(nullptr);
        // Disposed while the recording handler is still installed, so an error raised during the
        // disposal still reaches uncaughtErrors, which lives on until the destructor body has
        // ended.
        container.dispose();
        UncaughtErrors::setHandler(m_previousHandler);
    }
    // A copy would leave the error handler and the snack-bar connection pointing at the first
    // object.
    BillingWorld(const BillingWorld &) = delete;
    BillingWorld &operator=(const BillingWorld &) = delete;

    // The session the cards read their company from.
    void setSession(AppRole role, const QString &companyCode)
    {
        AppSession session;
        session.role = role;
        session.companyCode = companyCode;
        container.notifier(sessionProvider).setState(session);
    }

    // Declared before env and container, and so destroyed after both: the folder outlasts whatever
    // uses it.
    QTemporaryDir dir;
    ScopedEnv env;
    FakeCredentialStore store;
    ProviderContainer container;
    Localizer localizer;
    ScaffoldMessenger messenger;
    FakeFilePicker picker;
    std::shared_ptr<BackendClient> client;
    QStringList snackBars;
    QStringList uncaughtErrors;

private:
    UncaughtErrors::Handler m_previousHandler;
};

// The window of one view: the billing panel, the profile card, the settings
// card, or a bare page ("dialogHost") over which a dialog opens.
class BillingWindow {
public:
    enum class View { panel, profileCard, settingsCard, dialogHost };

    BillingWindow(BillingWorld &world, View view, QSize size, QObject *viewModel = nullptr)
        : m_engine(std::make_unique<QQmlApplicationEngine>())
    {
        // Indexed by the value of View, so the strings must stand in the enum's order:
        // settingsCard is 2 and picks the third. The cards stop growing at 720: a window 1000 wide
        // gives min(968, 720) = 720, one 400 wide gives 368.
        static const char *const pages[] = {
            "Item { anchors.fill: parent; BillingPanel { x: 16; y: 16; width: parent.width - 32; "
            "viewModel: window.viewModel; texts: window.texts } }",
            "Item { anchors.fill: parent; BillingProfileCard { x: 16; y: 16; width: Math.min(parent.width - "
            "32, "
            "720); viewModel: window.viewModel; texts: window.texts } }",
            "Item { anchors.fill: parent; BillingSettingsCard { x: 16; y: 16; width: Math.min(parent.width - "
            "32, "
            "720); viewModel: window.viewModel; texts: window.texts } }",
            "Item { objectName: \"dialogHost\"; anchors.fill: parent }",
        };
        // The page replaces %1. The three required properties must come from the initial
        // properties below, because QML refuses to create an object whose required property is
        // unset.
        const QString qml = QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Billing

ApplicationWindow {
    id: window
    required property QtObject viewModel
    required property var texts
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground
    %1
    SnackBarHost {
        anchors.fill: parent
        messenger: window.messenger
    }
}
)")
                                .arg(QString::fromLatin1(pages[static_cast<int>(view)]));
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        // The view model is passed even when it is null, as for a bare page, since the property is
        // required either way.
        m_engine->setInitialProperties({
            {QStringLiteral("viewModel"), QVariant::fromValue(viewModel)},
            {QStringLiteral("texts"), QVariant::fromValue(world.localizer.tr())},
            {QStringLiteral("messenger"), QVariant::fromValue(&world.messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        m_engine->loadData(qml.toUtf8());
        // If the QML fails to load there is no root object and window stays null, so a test should
        // check it before using the helpers.
        if (!m_engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        }
    }
    ~BillingWindow() { m_engine.reset(); }

    QQuickItem *host() const { return find(QStringLiteral("dialogHost")); }
    QQuickItem *find(const QString &name) const { return render_support::findItem(window, name); }
    bool shows(const QString &name) const { return render_support::shows(window, name); }
    QString textOf(const QString &name) const { return render_support::textOf(window, name); }
    // Clicks the item once it shows, scrolled into view first.
    void click(const QString &name) const
    {
        QQuickItem *item = render_support::waitUntilShown(window, name);
        // A fatal assertion returns from this helper alone; the calling test runs on unless it
        // checks for the failure.
        ASSERT_TRUE(item) << name.toStdString();
        scrollIntoView(item);
        render_support::click(window, item);
    }
    // Scrolls the nearest scrolling ancestor so that the item stands in its
    // middle (as far as the content allows).
    static void scrollIntoView(QQuickItem *item)
    {
        for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable")) {
                continue;
            }
            QQuickItem *content = p->property("contentItem").value<QQuickItem *>();
            // Measured against the content item, which moves as the view scrolls, so the result
            // doesn't depend on the current scroll position.
            const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
            // Zero when the content is shorter than the view, because std::clamp needs its upper
            // bound to be no less than its lower. With an item at 900, 40 high, in a view 400 high
            // over 1000 of content, the target 900 + 20 - 200 = 720 is cut to 600.
            const qreal maxY = std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
            p->setProperty("contentY",
                           std::clamp<qreal>(top + item->height() / 2 - p->height() / 2, 0, maxY));
            // Gives the scene time to take up the new position before a click works out its
            // coordinates.
            QTest::qWait(50);
            return;
        }
    }
    // Types the text key by key at the end of the field.
    void type(const QString &field, const QString &text, bool clear = true) const
    {
        QQuickItem *item = render_support::waitUntilShown(window, field);
        ASSERT_TRUE(item) << field.toStdString();
        scrollIntoView(item);
        render_support::click(window, item);
        // The key events go to the window, which passes them to the item with focus.
        item->forceActiveFocus();
        // With clear the old content is selected and removed, so the text replaces it; without it
        // the cursor goes to the end and the text is appended.
        if (clear) {
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Backspace);
        } else {
            QTest::keyClick(window, Qt::Key_End);
        }
        for (const QChar c : text) {
            // One Latin-1 character per key click, so the text has to stay within Latin-1.
            QTest::keyClick(window, c.toLatin1());
        }
    }
    void expectTextsFit(const QString &name = QString()) const
    {
        // Sizes measured before the layout settles could report problems that vanish a moment
        // later. An empty name checks the whole window.
        ASSERT_TRUE(waitUntilSettled(window));
        QQuickItem *root = name.isEmpty() ? window->contentItem() : find(name);
        ASSERT_TRUE(root) << name.toStdString();
        const QStringList problems = textLayoutProblems(root);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }

    // Owned by the engine, which deletes its root objects when it is destroyed; don't delete it or
    // use it after that.
    QQuickWindow *window = nullptr;

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
