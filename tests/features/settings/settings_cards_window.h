// The world and window of the account and release cards' Qt Quick and
// render tests: one device on the program's providers in a scratch
// application folder (the cloud out of reach), the views' catalogue bound to
// the language choice, and a window that shows one card (or the licence
// page) in a scrolling column under the snack-bar host, as a settings page
// would.
#pragma once

#include "app_releases_download_section_view_model.h"
#include "app_version_card_view_model.h"
#include "change_password_card_view_model.h"
#include "language_card_view_model.h"
#include "release_tiles_view_model.h"
#include "settings_device_world.h"

#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database_provider.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "core/legal/license_notices.h"
#include "core/pdf/pdf_fonts.h"
#include "core/update/app_update_provider.h"
#include "core/utils/password_hash.h"
#include "shared/widgets/scaffold_messenger.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/fake_preferences.h"
#include "support/message_capture.h"
#include "support/render_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

class SettingsCardsWorld : public SettingsDeviceWorld {
public:
    static inline const QString kStoredPassword = QStringLiteral("vecchia1");

    explicit SettingsCardsWorld(const QString &language)
        : SettingsDeviceWorld(QStringLiteral("vantoro_settings_cards"), language)
    {
        // The registry is one object for the whole process, so notices left by an earlier world in
        // the same test binary would still be there. Clearing both here and in the destructor
        // gives each world only its own entries and leaves none behind for tests that run later.
        LicenseNotices::instance().clear();
        registerFontLicenses();
        LicenseNotices::instance().add(QStringLiteral("OpenHolidays (holiday data)"), [] {
            return QStringLiteral("Public holiday data from the OpenHolidays project, made available under "
                                  "the Open Database License (ODbL) v1.0.");
        });
    }
    ~SettingsCardsWorld() { LicenseNotices::instance().clear(); }

    // A release; ready when it is in the cloud, with a queue row of that
    // status and retry count otherwise (none: another device sends it).
    qint64 addRelease(AppReleasePlatform platform, const QString &version, const QString &fileName,
                      std::optional<QString> note, bool ready, std::optional<PendingUploadStatus> queued = {},
                      qint64 retries = 0)
    {
        // The running number keeps the remote paths apart when two releases share a file name: the
        // first `app.apk` becomes `PLATFORM/app-releases/1_app.apk`, the second
        // `PLATFORM/app-releases/2_app.apk`. The file name is filled in last, so a percent sign in
        // it is not taken for a placeholder.
        const QString remotePath =
            QStringLiteral("PLATFORM/app-releases/%1_%2").arg(++m_releases).arg(fileName);
        AppReleasesCompanion::InsertOptions options;
        options.note = note;
        // Without `ready` the column is not set at all; that absence is what marks the file as not
        // yet in the cloud.
        if (ready) {
            options.fileReadyAt = std::optional<QDateTime>(QDateTime::currentDateTime());
        }
        const qint64 id = awaitTask(database()->insert(
            AppReleasesCompanion::insert(platform, version, fileName, remotePath, options)));
        // Only `queued` decides whether the row is made, whatever `ready` says, and `retries` has
        // no effect without it. The row is tied to the release by the same `remotePath`, and its
        // local path names no real file.
        if (queued) {
            PendingUploadsCompanion upload = PendingUploadsCompanion::insert(
                QStringLiteral("PLATFORM"), QStringLiteral("app-releases"), remotePath,
                QStringLiteral("/nonexistent"), QStringLiteral("x"));
            upload.status = *queued;
            upload.retryCount = retries;
            awaitTask(database()->insert(upload));
        }
        return id;
    }

private:
    int m_releases = 0;
};

// `card` picks the component by key; a key outside the map gives undefined and the loader stays
// empty. The parentheses make the braces an object literal instead of a block. The column is at
// most 720 wide: a 1000-wide window gives 720, a 400-wide one 368, with 16 on either side. The 32
// added to the content height is the same margin above and below. Each component names its root
// `card`, so tests find it the same way whichever is shown. The snack-bar host is declared last
// and therefore lies over the page.
inline const char *const kSettingsCardsWindow = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

ApplicationWindow {
    id: window
    required property ScaffoldMessenger messenger
    required property string card
    property var viewModel: null
    visible: true
    color: AppTheme.pageBackground

    Flickable {
        objectName: "page"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: column
            objectName: "cardColumn"
            x: 16
            y: 16
            width: Math.min(window.width - 32, 720)
            spacing: 16
            Loader {
                objectName: "cardLoader"
                Layout.fillWidth: true
                sourceComponent: ({
                    language: languageCard,
                    password: passwordCard,
                    version: versionCard,
                    releases: releasesSection,
                    tiles: releaseTiles
                })[window.card]
            }
        }
    }

    Component { id: languageCard; LanguageCard { objectName: "card"; viewModel: window.viewModel } }
    Component { id: passwordCard; ChangePasswordCard { objectName: "card"; viewModel: window.viewModel } }
    Component { id: versionCard; AppVersionCard { objectName: "card"; viewModel: window.viewModel } }
    Component {
        id: releasesSection
        AppReleasesDownloadSection { objectName: "card"; viewModel: window.viewModel }
    }
    Component {
        id: releaseTiles
        ColumnLayout {
            objectName: "card"
            spacing: 12
            Repeater {
                model: window.viewModel.releases
                ReleaseTile {
                    required property var model
                    Layout.fillWidth: true
                    viewModel: window.viewModel
                    release: model
                }
            }
        }
    }

    SnackBarHost {
        objectName: "snackBarHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// A QML error or warning while the view lives fails the test.
struct SettingsCardsView {
    // Declared first so that it exists before the engine and is destroyed after it; messages from
    // loading and from tearing down the view both fall within its lifetime.
    MessageCapture messages;
    ScaffoldMessenger messenger;
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
    // Owned by the engine: null when the load failed, and no longer valid once the engine is
    // reset.
    QQuickWindow *window = nullptr;

    SettingsCardsView(QSize size, const QString &card, QObject *viewModel)
    {
        // Attached before the QML loads, so code that asks the application-wide key for a
        // messenger while the card is being built already reaches the one this window shows.
        appScaffoldMessengerKey().attach(&messenger);
        engine->addImportPath(QStringLiteral("qrc:/"));
        // These must be set before `loadData`: `messenger` and `card` are required properties, and
        // the window cannot be created without them. The QML side gets plain pointers, so the view
        // model has to outlive this view.
        engine->setInitialProperties({
            {QStringLiteral("messenger"), QVariant::fromValue(&messenger)},
            {QStringLiteral("card"), card},
            {QStringLiteral("viewModel"), QVariant::fromValue(viewModel)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kSettingsCardsWindow);
        // A failed load leaves the list of root objects empty, and `window` then stays null.
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    ~SettingsCardsView()
    {
        // The engine goes first, while the messenger is still attached, so nothing in the view
        // outlives what it is bound to. The key is then detached because the messenger dies with
        // this object. The warnings are read last, so those raised during teardown count as well.
        engine.reset();
        appScaffoldMessengerKey().attach(nullptr);
        EXPECT_EQ(messages.qmlWarnings(), QStringList());
    }
    QString snackBarText() const
    {
        // An absent host and a host that shows nothing both read as an empty string.
        QQuickItem *snackBars = render_support::findItem(window, QStringLiteral("snackBarHost"));
        return snackBars ? snackBars->property("currentText").toString() : QString();
    }
};
