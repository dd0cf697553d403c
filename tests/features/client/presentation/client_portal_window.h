// The client portal's tests: a device (DocumentViewsWorld: a scratch
// folder, a backend out of reach unless a test gives the stand-in's
// address, the Italian catalogue, the recorded snack bars and uncaught
// errors) on which nobody is signed in yet, with ACME's registry row and a
// client who may sign in to the portal; and the routed application in a
// window (the program's VantoroAppView over a VantoroApp), with helpers that
// sign in through the login page and reach the portal's parts.
#pragma once

#include "../../documents/presentation/document_views_window.h"

#include "app/vantoro_app.h"
#include "core/diagnostics/debug_log.h"
#include "core/tour/tour_auto_start.h"
#include "core/utils/password_hash.h"
#include "features/client/presentation/screens/client_portal_shell_view_model.h"

#include "support/render_support.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vantoro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ClientPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_UpdatePlugin)

class PortalWorld : public DocumentViewsWorld {
public:
    static inline const QString kEmail = QStringLiteral("bar@rossi.it");
    static inline const QString kPassword = QStringLiteral("segreto1");

    explicit PortalWorld(QUrl backend = TestHttpServer::refusingUrl(), QString key = QStringLiteral("key"),
                         bool storeCompany = true)
        : DocumentViewsWorld(std::move(backend), std::move(key))
    {
        CredentialStore::setInstance(&store);
        container.notifier(sessionProvider).setState(std::nullopt);
        if (storeCompany) {
            awaitTask(database()->insert(CompanyLicensesCompanion::insert(
                kCompany, QStringLiteral("Acme Disinfestazioni"), QDateTime::currentDateTimeUtc())));
        }
    }
    ~PortalWorld() { CredentialStore::setInstance(nullptr); }

    // A client who signs in to the portal with kEmail and kPassword.
    qint64 addPortalClient(const QString &name)
    {
        return awaitTask(database()->insert(
            ClientsCompanion::insert(name, {.companyCode = kCompany,
                                            .loginEmail = kEmail,
                                            .loginPassword = PasswordHash::hash(kPassword)})));
    }
    void signInAsClient(qint64 clientId)
    {
        AppSession session;
        session.role = AppRole::client;
        session.companyCode = kCompany;
        session.clientId = clientId;
        container.notifier(sessionProvider).setState(session);
    }
    void deleteClient(qint64 id)
    {
        const ClientsTable t;
        awaitTask(database()->deleteWhere(t, t.id.equals(id)));
    }
    // An approved report of the client.
    qint64 addApprovedIntervention(const Client &client)
    {
        return awaitTask(database()->insert(InterventionsCompanion::insert(
            client.name, {.companyCode = kCompany,
                          .clientId = client.id,
                          .assignedTechnician = QStringLiteral("Luca Verdi"),
                          .scheduledAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                          .status = InterventionStatus::completed,
                          .approvalStatus = ReportApprovalStatus::approved,
                          .completedAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0))})));
    }
    std::optional<ClientTabId> tabRequest() { return container.read(clientTabRequestProvider); }
};

// The routed application of the program in a window.
class PortalAppWindow {
public:
    PortalAppWindow(PortalWorld &world, QSize size)
        : m_app(std::make_unique<VantoroApp>(world.container, world.localizer, m_log)),
          m_engine(std::make_unique<QQmlApplicationEngine>())
    {
        // These windows are not about the guided tour: it counts as offered
        // in this run already, so the portal does not start it.
        TourAutoStart::markStarted();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(m_app.get())},
                                        {QStringLiteral("width"), size.width()},
                                        {QStringLiteral("height"), size.height()}});
        m_engine->loadData(R"(
import QtQuick
import QtQuick.Controls
import Vantoro.App
import Vantoro.Theme
import Vantoro.Widgets

ApplicationWindow {
    id: window
    required property VantoroApp app
    visible: true
    color: AppTheme.pageBackground
    VantoroAppView {
        anchors.fill: parent
        app: window.app
    }
    SnackBarHost {
        anchors.fill: parent
        messenger: window.app.messenger
    }
}
)");
        if (!m_engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        }
    }
    ~PortalAppWindow()
    {
        // The window goes before the application it shows.
        m_engine.reset();
        m_app.reset();
    }

    RouterController *router() const { return m_app->router(); }
    // The location of the page on top.
    QString path() const
    {
        const QVariantList pages = router()->currentPages();
        return pages.isEmpty() ? QString()
                               : pages.last().toMap().value(QStringLiteral("location")).toString();
    }
    QQuickItem *find(const QString &name) const { return render_support::findItem(window, name); }
    bool shows(const QString &name) const { return render_support::shows(window, name); }
    QString textOf(const QString &name) const { return render_support::textOf(window, name); }
    void click(const QString &name) const { render_support::click(window, name); }
    void type(const QString &field, const QString &text) const
    {
        QQuickItem *item = render_support::waitUntilShown(window, field);
        ASSERT_TRUE(item) << field.toStdString();
        render_support::click(window, item);
        for (const QChar c : text) {
            QTest::keyClick(window, c.toLatin1());
        }
    }
    // Signs in on the login page as the portal's client.
    void signInThroughLogin(const QString &companyCode = PortalWorld::kCompany) const
    {
        type(QStringLiteral("emailField"), PortalWorld::kEmail);
        type(QStringLiteral("passwordField"), PortalWorld::kPassword);
        if (render_support::waitUntilShown(window, QStringLiteral("companyField"))) {
            type(QStringLiteral("companyField"), companyCode);
        }
        click(QStringLiteral("signInButton"));
    }
    // The portal's view model once the portal shows.
    ClientPortalShellViewModel *portal() const
    {
        QQuickItem *screen = find(QStringLiteral("clientPortal"));
        return screen ? screen->property("viewModel").value<ClientPortalShellViewModel *>() : nullptr;
    }
    // The page of the tab at `index`, once loaded.
    QQuickItem *page(int index) const
    {
        QQuickItem *host = find(QStringLiteral("clientPage%1").arg(index));
        return host ? host->property("item").value<QQuickItem *>() : nullptr;
    }
    // The page of the selected tab, when it shows.
    QQuickItem *shownPage() const
    {
        ClientPortalShellViewModel *shell = portal();
        QQuickItem *shown = shell ? page(shell->currentIndex()) : nullptr;
        return shown && shown->isVisible() ? shown : nullptr;
    }
    bool waitForPortal() const
    {
        return QTest::qWaitFor([&] { return portal() && page(0) && shownPage() == page(0); }, 10000);
    }

    QQuickWindow *window = nullptr;

private:
    DebugLog m_log;
    std::unique_ptr<VantoroApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
