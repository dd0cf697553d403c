// One office device for the tests of the holiday calendar card: the
// program's providers over a local database in a scratch application
// folder, the cloud out of reach (pushes wait in the local queue), the
// office of "ACME" signed in with a login e-mail, the texts in Italian, a
// scripted holiday fetcher in place of the two services, and the errors that
// reach the uncaught-error hook collected.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/holidays/holiday_providers.h"
#include "core/holidays/holiday_row_id.h"
#include "core/session/session_providers.h"
#include "features/settings/presentation/providers/company_attendance_settings_providers.h"
#include "l10n/localizer.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

// What the holiday services answer, set by the test.
struct HolidayServiceScript {
    // The holidays of a year (an error when `error` is set).
    std::function<HolidayFetchResult(const QString &country, const std::optional<QString> &subdivision,
                                     int year)>
        fetch;
    QList<HolidaySubdivision> subdivisions;
    // The subdivisions' load fails (the provider's error state).
    bool subdivisionsFail = false;
    // The countries whose subdivisions were asked, in order.
    QStringList subdivisionQueries;
};

class ScriptedHolidayFetcher final : public HolidayFetcher {
public:
    explicit ScriptedHolidayFetcher(std::shared_ptr<HolidayServiceScript> script)
        : HolidayFetcher(QStringLiteral("http://127.0.0.1:1/openholidays"),
                         QStringLiteral("http://127.0.0.1:1/nager")),
          m_script(std::move(script))
    {
    }
    QCoro::Task<HolidayFetchResult> fetch(QString countryCode, std::optional<QString> subdivisionCode,
                                          int year) override
    {
        const auto script = m_script;
        co_return script->fetch ? script->fetch(countryCode, subdivisionCode, year) : HolidayFetchResult{};
    }
    QCoro::Task<QList<HolidaySubdivision>> subdivisions(QString countryCode) override
    {
        const auto script = m_script;
        script->subdivisionQueries.append(countryCode);
        if (script->subdivisionsFail) {
            throw std::runtime_error("subdivisions unavailable");
        }
        co_return script->subdivisions;
    }

private:
    std::shared_ptr<HolidayServiceScript> m_script;
};

class HolidaysWorld {
public:
    static inline const QString kCompany = QStringLiteral("ACME");
    static inline const QString kEmail = QStringLiteral("ufficio@acme.example");

    HolidaysWorld()
    {
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        static int worldNumber = 0;
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_holidays_card_test_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++worldNumber));
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(AppDatabase::defaultPath());
        container->notifier(holidayFetcherFactoryProvider).setState([script = script] {
            return std::static_pointer_cast<HolidayFetcher>(std::make_shared<ScriptedHolidayFetcher>(script));
        });
        awaitTask(initializeBackendClient(*container, QUrl(QStringLiteral("http://127.0.0.1:1")),
                                          QStringLiteral("key"), s_store));
        AppSession office;
        office.role = AppRole::office;
        office.companyCode = kCompany;
        office.displayName = QStringLiteral("Ufficio ACME");
        office.email = kEmail;
        container->notifier(sessionProvider).setState(office);
        localizer.setLocale(QStringLiteral("it"));
    }
    ~HolidaysWorld()
    {
        container.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
        UncaughtErrors::setHandler(m_previousHandler);
    }
    HolidaysWorld(const HolidaysWorld &) = delete;
    HolidaysWorld &operator=(const HolidaysWorld &) = delete;

    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }

    // A holiday row of the company (id from its day and name, as fetched).
    qint64 addHoliday(QDate date, const QString &name, HolidayStatus status,
                      HolidaySource source = HolidaySource::openHolidays)
    {
        CompanyHolidaysCompanion::InsertOptions options;
        options.id = holidayRowId(kCompany, date, name);
        options.status = status;
        options.source = source;
        options.countryCode = QStringLiteral("IT");
        return awaitTask(database()->insert(
            CompanyHolidaysCompanion::insert(kCompany, QDateTime(date, QTime(0, 0)), name, options)));
    }
    // A decision stored as a pull from the cloud stores it.
    void setStatus(qint64 id, HolidayStatus status)
    {
        CompanyHolidaysCompanion values;
        values.status = status;
        const CompanyHolidaysTable t;
        awaitTask(database()->update(values, t.id.equals(id)));
    }
    QList<CompanyHoliday> holidays()
    {
        const CompanyHolidaysTable t;
        return awaitTask(
            database()->select(t).where(t.companyCode.equals(kCompany)).orderBy({t.date.asc()}).get());
    }
    // The company's holiday region, stored as the card stores it.
    void setRegion(const QString &country, const std::optional<QString> &subdivision = std::nullopt)
    {
        awaitTask(container->read(companyAttendanceSettingsRepositoryProvider)
                      ->saveHolidayRegion(kCompany, country, subdivision));
    }
    // The time of the last check on this device.
    void markChecked(const QDateTime &at)
    {
        CompanyAttendanceSettingsCompanion values;
        values.holidaysCheckedAt = std::optional<QDateTime>(at);
        const CompanyAttendanceSettingsTable t;
        awaitTask(database()->update(values, t.companyCode.equals(kCompany)));
    }
    std::optional<CompanyAttendanceSetting> settings()
    {
        const CompanyAttendanceSettingsTable t;
        return awaitTask(database()->select(t).where(t.companyCode.equals(kCompany)).getSingleOrNull());
    }

    std::shared_ptr<HolidayServiceScript> script = std::make_shared<HolidayServiceScript>();
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
    Localizer localizer;
    QStringList uncaughtErrors;

private:
    static inline FakeCredentialStore s_store;
    QString m_previousName;
    UncaughtErrors::Handler m_previousHandler;
};
