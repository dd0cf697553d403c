// The office device and window of the office settings page's Qt Quick and
// render tests: the device of the branding cards (its cloud out of reach, a
// fake file picker) with the office of ACME signed in with a login e-mail,
// the views' catalogue bound to the language choice, and a window that shows
// the page as the program mounts it under the snack-bar host.
#pragma once

#include "../branding/branding_world.h"

#include "app/office_settings_page.h"
#include "core/database/sync_id.h"
#include "core/holidays/holiday_row_id.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/language_storage.h"
#include "core/i18n/localizer_binding.h"
#include "core/utils/password_hash.h"
#include "features/settings/presentation/cards/office_page/office_settings_screen_view_model.h"

#include "support/fake_preferences.h"
#include "support/message_capture.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TourPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_TourAnchorsPlugin)

class OfficePageWorld : public BrandingWorld {
public:
    static inline const QString kEmail = QStringLiteral("ufficio@acme.example");

    explicit OfficePageWorld(const QString &language = QStringLiteral("it"))
    {
        preferences.setBool(LanguageStorage::kInstallerAppliedKey, true);
        container.notifier(devicePreferredLocalesProvider).setState({language + QStringLiteral("-IT")});
        binding = std::make_unique<LocalizerBinding>(container, localizer);
        AppSession office;
        office.role = AppRole::office;
        office.companyCode = kCompany;
        office.displayName = QStringLiteral("Ufficio ACME");
        office.email = kEmail;
        container.notifier(sessionProvider).setState(office);
    }
    ~OfficePageWorld() { binding.reset(); }

    // The company's registry row, as a pull stores it.
    void addCompanyRow(const QString &companyCode = kCompany)
    {
        CompanyLicensesCompanion row =
            CompanyLicensesCompanion::insert(companyCode, QStringLiteral("Disinfestazioni ") + companyCode,
                                             QDateTime(QDate(2025, 1, 1), QTime(8, 0)));
        row.adminPassword = std::optional<QString>(PasswordHash::hash(QStringLiteral("vecchia1")));
        awaitTask(database()->insert(row));
    }
    void scheduleDeletion(QDateTime when)
    {
        CompanyLicensesCompanion values;
        values.deletionScheduledFor = std::optional<QDateTime>(when);
        const CompanyLicensesTable t;
        awaitTask(database()->update(values, t.companyCode.equals(kCompany)));
    }
    qint64 addProposedHoliday(QDate date, const QString &name)
    {
        CompanyHolidaysCompanion::InsertOptions options;
        options.id = holidayRowId(kCompany, date, name);
        options.status = HolidayStatus::proposed;
        options.source = HolidaySource::openHolidays;
        options.countryCode = QStringLiteral("IT");
        return awaitTask(database()->insert(
            CompanyHolidaysCompanion::insert(kCompany, QDateTime(date, QTime(0, 0)), name, options)));
    }

    FakePreferences preferences;
    std::unique_ptr<LocalizerBinding> binding;
};

inline const char *const kOfficePageWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

ApplicationWindow {
    id: window
    required property OfficeSettingsScreenViewModel viewModel
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground

    OfficeSettingsScreen {
        anchors.fill: parent
        viewModel: window.viewModel
    }
    SnackBarHost {
        objectName: "snackBarHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// The page as the program mounts it, in a window of that size. A QML error
// or warning while it lives fails the test.
struct OfficePageView {
    MessageCapture messages;
    std::unique_ptr<OfficeSettingsScreenViewModel> page;
    std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
    QQuickWindow *window = nullptr;

    OfficePageView(OfficePageWorld &world, QSize size)
        : page(std::make_unique<OfficeSettingsScreenViewModel>(world.container, world.localizer,
                                                               officeSettingsMounts()))
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({
            {QStringLiteral("viewModel"), QVariant::fromValue(page.get())},
            {QStringLiteral("messenger"), QVariant::fromValue(&world.messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kOfficePageWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    ~OfficePageView()
    {
        // The window goes before the page's view model.
        engine.reset();
        EXPECT_EQ(messages.qmlWarnings(), QStringList());
    }

    QQuickItem *flickable() const { return render_support::findItem(window, QStringLiteral("settingsPage")); }
    // The card of that name ("branding", "adminPassword"), or null.
    QQuickItem *card(const QString &name) const
    {
        return render_support::findItem(window, QStringLiteral("settingsCard_") + name);
    }
    // Scrolls the page so that the item stands near the top.
    void scrollTo(QQuickItem *item) { render_support::scrollIntoView(flickable(), item); }
    // Scrolls to the item of that name and clicks it.
    void click(const QString &name)
    {
        QQuickItem *item = render_support::waitUntilShown(window, name);
        ASSERT_TRUE(item) << name.toStdString();
        scrollTo(item);
        render_support::click(window, item);
    }
    // Types into the input of that name over what it holds.
    void type(const QString &name, const QString &text)
    {
        click(name);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Delete);
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, c, Qt::NoModifier);
        }
    }
    // The popup of that name once it has opened (null after a failed
    // expectation). A card made by a Loader is no QObject child of the
    // window, so the search walks the items.
    QObject *waitForPopup(const QString &name) const
    {
        QObject *popup = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                popup = popupIn(window->contentItem(), name);
                return popup && popup->property("opened").toBool();
            },
            5000))
            << name.toStdString();
        return popup;
    }
    static QObject *popupIn(QQuickItem *item, const QString &name)
    {
        if (QObject *found = item->findChild<QObject *>(name)) {
            return found;
        }
        for (QQuickItem *child : item->childItems()) {
            if (QObject *found = popupIn(child, name)) {
                return found;
            }
        }
        return nullptr;
    }
    // The names of the cards the page lists, in its order, once each has its
    // place in the column and the shown ones stand top to bottom in that
    // order (the sample data's card, with none to offer, shows nothing);
    // empty otherwise.
    QStringList cardNames() const
    {
        QStringList names;
        qreal lastY = -1;
        for (const QVariantMap &row : page->cards()->rows()) {
            const QString key = row.value(QStringLiteral("key")).toString();
            const QString name = key.mid(key.indexOf(QLatin1Char(':')) + 1);
            QQuickItem *item = card(name);
            if (!item) {
                return {};
            }
            if (item->isVisible()) {
                if (item->y() <= lastY) {
                    return {};
                }
                lastY = item->y();
            }
            names.append(name);
        }
        return names;
    }
};
