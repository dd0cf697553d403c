// The office device of the document view tests (MasterDataWorld: a scratch
// folder, an office session of ACME, the Italian catalogue, the recorded
// snack bars and uncaught errors) with the rows they start from, and the
// windows in which each document view is driven and rendered, with the
// snack-bar host of the application's messenger above it.
#pragma once

#include "features/office/presentation/master_data_world.h"

#include "core/documents/document_file.h"
#include "core/documents/document_providers.h"
#include "core/utils/document_file_support.h"
#include "features/documents/presentation/screens/client_documents_tab_view_model.h"
#include "features/documents/presentation/screens/office_material_safety_sheets_view_model.h"
#include "shared/document_views/client_documents_dialog_model.h"
#include "shared/document_views/onsite_documents_view_model.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/qtestkeyboard.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_DocumentsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_DocumentViewsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

class DocumentViewsWorld : public MasterDataWorld {
public:
    // With the defaults a test needs no server of its own; one that exercises the backend passes
    // its address and key. The world gets the current time, while the rows added below carry fixed
    // days in March 2026.
    explicit DocumentViewsWorld(QUrl backend = TestHttpServer::refusingUrl(),
                                QString publishableKey = QStringLiteral("key"))
        : MasterDataWorld(QDateTime::currentDateTime(), std::move(backend), std::move(publishableKey))
    {
    }

    // The client belongs to kCompany; the id of the new row is returned.
    qint64 addClient(const QString &name)
    {
        return awaitTask(database()->insert(ClientsCompanion::insert(name, {.companyCode = kCompany})));
    }
    // The defaults let a test name just the fields that matter to it. `day` is a day of March
    // 2026, so it must lie between 1 and 31: it sets the upload time and also goes into the remote
    // file name.
    struct Document {
        QString title;
        QString fileName = QStringLiteral("planimetria.pdf");
        bool visibleToTechnician = false;
        bool read = false;
        int day = 1;
    };
    // Inserts the row alone; no file is written or uploaded. The type is the lower-cased last
    // suffix, so "ingresso merci lato cortile.jpg" gives "jpg". The remote name ends in ".gz"
    // whatever the type, unlike that of a sheet.
    qint64 addDocument(qint64 clientId, const Document &d)
    {
        const QString type = QFileInfo(d.fileName).suffix().toLower();
        const QString remote =
            clientDocumentRemotePath(kCompany, clientId, documentBaseName(d.day, d.fileName) + ".gz");
        // Each document is uploaded at 9:00 on its day, so a higher `day` means a later upload.
        return awaitTask(database()->insert(
            ClientDocumentsCompanion::insert(kCompany, clientId, d.title, d.fileName, remote, type,
                                             {.visibleToTechnician = d.visibleToTechnician,
                                              .isReadByClient = d.read,
                                              .uploadedAt = QDateTime(QDate(2026, 3, d.day), QTime(9, 0))})));
    }
    // Like addDocument, but the remote ending depends on the type: ".jpg" for photo types, ".gz"
    // for the others. suffix() takes what follows the last dot, so "Scheda CYMINA 10 CS rev.
    // 2024.pdf" gives "pdf" in spite of the dot after "rev".
    qint64 addSheet(const QString &title, const QString &fileName, int day)
    {
        const QString type = QFileInfo(fileName).suffix().toLower();
        const QString remote = materialSafetySheetRemotePath(
            kCompany, documentBaseName(day, fileName) + (isDocumentPhotoType(type) ? ".jpg" : ".gz"));
        return awaitTask(database()->insert(CompanyMaterialSafetySheetsCompanion::insert(
            kCompany, title, fileName, remote, type,
            {.uploadedAt = QDateTime(QDate(2026, 3, day), QTime(9, 0))})));
    }
    // Reads the row afresh from the database, so a test sees what a view model has stored. The
    // result is empty when no row has the id.
    std::optional<ClientDocument> document(qint64 id)
    {
        const ClientDocumentsTable t;
        return awaitTask(database()->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
    // The query asks for no order, so tests should look for a row by its content and not by its
    // position.
    QList<ClientDocument> documents(qint64 clientId)
    {
        const ClientDocumentsTable t;
        return awaitTask(database()->select(t).where(t.clientId.equals(clientId)).get());
    }
    QList<CompanyMaterialSafetySheet> sheets()
    {
        return awaitTask(database()->select(CompanyMaterialSafetySheetsTable()).get());
    }
    // Puts the document's file in this device's cache, as an upload or a
    // download leaves it.
    void cache(const DocumentFile &file, const QByteArray &bytes = QByteArrayLiteral("%PDF-1.4\n%%EOF\n"))
    {
        // The path comes from the same fields of the DocumentFile that identify it remotely, so
        // `file` must match the row under test for the cached copy to be found.
        const QString path = documentLocalCachePath(applicationDocumentsDir(), file.cacheFolder,
                                                    file.fileType, file.remotePath);
        // Opening a QFile for writing does not create its folder, so that comes first. The file is
        // closed when `out` goes out of scope, and a failed open leaves this helper but not the
        // calling test.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    std::optional<Client> client(qint64 id)
    {
        const ClientsTable t;
        return awaitTask(database()->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
};

// The window of one view: the office's sheets screen, the read-only sheets
// list, the client's tab, or a bare page over which the documents dialog
// opens; always with the snack-bar host.
class DocumentViewWindow {
public:
    // The values index the `pages` array in the constructor: a new view needs its page added at
    // the same position there.
    enum class View { officeSheets, readOnlySheets, clientTab, dialogHost, onsite };

    // The view model is borrowed and must outlive this object, so tests declare it first. It may
    // be null for dialogHost, whose page does not use it.
    DocumentViewWindow(DocumentViewsWorld &world, View view, QSize size, QObject *viewModel)
        : m_viewModel(viewModel), m_engine(std::make_unique<QQmlApplicationEngine>())
    {
        // One QML fragment per View value, in the order of the enum. The on-site section is a part
        // of a page, so it sits in a plain item that gives it its width and a top margin of 24.
        static const char *const pages[] = {
            "OfficeMaterialSafetySheetsScreen { anchors.fill: parent; viewModel: window.viewModel }",
            "ReadOnlyMaterialSafetySheetsScreen { anchors.fill: parent; viewModel: window.viewModel }",
            "ClientDocumentsTab { anchors.fill: parent; viewModel: window.viewModel }",
            "Item { objectName: \"dialogHost\"; anchors.fill: parent }",
            "Item { anchors.fill: parent; OnsiteDocumentsSection { width: parent.width; y: 24; "
            "viewModel: window.viewModel } }",
        };
        // %1 takes the page's fragment. The snack-bar host is declared after it and fills the
        // window too, so it is drawn above the page. Both required properties must be supplied
        // when the window is created.
        const QString qml = QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.DocumentViews
import Vantoro.Documents

ApplicationWindow {
    id: window
    required property QtObject viewModel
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
        // The QML modules are linked into the test binary and read from its resources, so the
        // engine has to search there.
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        // Must come before loadData: the window is created during loading, and creation fails if a
        // required property has no value. Width and height are set the same way, so the first
        // layout already has the tested size.
        m_engine->setInitialProperties({
            {QStringLiteral("viewModel"), QVariant::fromValue(viewModel)},
            {QStringLiteral("messenger"), QVariant::fromValue(&world.messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        m_engine->loadData(qml.toUtf8());
        // If the QML fails to load there is no root object and `window` stays null, which a test
        // can assert before it uses the view.
        if (!m_engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        }
    }
    ~DocumentViewWindow()
    {
        // The window goes before the view model it shows.
        m_engine.reset();
    }

    QQuickItem *find(const QString &name) const { return render_support::findItem(window, name); }
    bool shows(const QString &name) const { return render_support::shows(window, name); }
    QString textOf(const QString &name) const { return render_support::textOf(window, name); }
    void click(const QString &name) const { render_support::click(window, name); }
    // Clicks the item of that name inside the item `within`.
    void clickIn(const QString &within, const QString &name) const
    {
        // For names that occur more than once, such as a button repeated in each row: the outer
        // item is waited for first, then the search is limited to what lies inside it.
        QQuickItem *outer = render_support::waitUntilShown(window, within);
        ASSERT_TRUE(outer) << within.toStdString();
        QQuickItem *inner = render_support::findItem(outer, name);
        ASSERT_TRUE(inner) << name.toStdString();
        render_support::click(window, inner);
    }
    // Replaces the field's text by real key presses, so the field reacts as it does to a user. The
    // focus has to be set first, since the keys are sent to the window and go to its focused item.
    // Characters are converted to Latin-1, so the text must keep to that set.
    void type(const QString &field, const QString &text) const
    {
        QQuickItem *item = render_support::waitUntilShown(window, field);
        ASSERT_TRUE(item);
        item->forceActiveFocus();
        item->setProperty("text", QString());
        for (const QChar c : text) {
            QTest::keyClick(window, c.toLatin1());
        }
    }
    // The texts under the item are whole and apart.
    void expectTextsFit(const QString &name) const
    {
        // Items still moving or being laid out would give wrong positions, so the check waits for
        // the window to settle. An empty name checks the whole content.
        ASSERT_TRUE(waitUntilSettled(window));
        QQuickItem *root = name.isEmpty() ? window->contentItem() : find(name);
        ASSERT_TRUE(root) << name.toStdString();
        const QStringList problems = textLayoutProblems(root);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }

    // Owned by the engine, so it is valid as long as this object lives; null if loading failed.
    QQuickWindow *window = nullptr;

private:
    QObject *m_viewModel;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
