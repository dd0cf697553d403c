#include "office_settings_screen_view_model.h"

#include "app_releases_download_section_view_model.h"
#include "app_version_card_view_model.h"
#include "attendance_gps_section_view_model.h"
#include "branding_section_view_model.h"
#include "certifications_section_view_model.h"
#include "change_password_card_view_model.h"
#include "company_deletion_card_view_model.h"
#include "custom_activities_card_view_model.h"
#include "demo_data_card_view_model.h"
#include "holiday_calendar_section_view_model.h"
#include "language_card_view_model.h"
#include "payroll_premiums_section_view_model.h"
#include "technician_devices_card.h"

#include "core/session/session_providers.h"
#include "core/tenant/company_license_by_code_provider.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/view_model_handover.h"

#include <QQmlEngine>
#include <QVariantMap>

#include <stdexcept>

namespace {

constexpr OfficeSettingsCardId kOrder[] = {
    OfficeSettingsCardId::demoData,          OfficeSettingsCardId::billingProfile,
    OfficeSettingsCardId::technicianDevices, OfficeSettingsCardId::tourRestart,
    OfficeSettingsCardId::adminPassword,     OfficeSettingsCardId::customActivities,
    OfficeSettingsCardId::branding,          OfficeSettingsCardId::attendanceGps,
    OfficeSettingsCardId::payrollPremiums,   OfficeSettingsCardId::holidayCalendar,
    OfficeSettingsCardId::certifications,    OfficeSettingsCardId::language,
    OfficeSettingsCardId::support,           OfficeSettingsCardId::reportBug,
    OfficeSettingsCardId::appVersion,        OfficeSettingsCardId::appReleasesDownload,
    OfficeSettingsCardId::companyDeletion,
};

// Both cards act on the company's registry row, so they show only with it.
bool needsCompanyRow(OfficeSettingsCardId id)
{
    return id == OfficeSettingsCardId::adminPassword || id == OfficeSettingsCardId::companyDeletion;
}

template <typename ViewModel>
QObject *make(ProviderContainer &container, Localizer &localizer, QObject *parent)
{
    return new ViewModel(container, localizer, parent);
}

// The cards of this feature: their QML in this module and their view model.
const QList<OfficeSettingsCardMount> &ownCards()
{
    const QString base = QStringLiteral("qrc:/Vantoro/Settings/cards/");
    static const QList<OfficeSettingsCardMount> cards{
        {OfficeSettingsCardId::demoData, base + QStringLiteral("demo/DemoDataCard.qml"),
         &make<DemoDataCardViewModel>},
        {OfficeSettingsCardId::technicianDevices, base + QStringLiteral("devices/TechnicianDevicesCard.qml"),
         [](ProviderContainer &container, Localizer &localizer, QObject *parent) -> QObject * {
             return new TechnicianDevicesCardViewModel(container, localizer, {}, parent);
         }},
        {OfficeSettingsCardId::customActivities, base + QStringLiteral("company/CustomActivitiesCard.qml"),
         &make<CustomActivitiesCardViewModel>},
        {OfficeSettingsCardId::branding, base + QStringLiteral("branding/BrandingSection.qml"),
         &make<BrandingSectionViewModel>},
        {OfficeSettingsCardId::attendanceGps, base + QStringLiteral("company/AttendanceGpsSection.qml"),
         &make<AttendanceGpsSectionViewModel>},
        {OfficeSettingsCardId::payrollPremiums, base + QStringLiteral("company/PayrollPremiumsSection.qml"),
         &make<PayrollPremiumsSectionViewModel>},
        {OfficeSettingsCardId::holidayCalendar, base + QStringLiteral("holidays/HolidayCalendarSection.qml"),
         &make<HolidayCalendarSectionViewModel>},
        {OfficeSettingsCardId::certifications, base + QStringLiteral("branding/CertificationsSection.qml"),
         &make<CertificationsSectionViewModel>},
        {OfficeSettingsCardId::language, base + QStringLiteral("account/LanguageCard.qml"),
         &make<LanguageCardViewModel>},
        {OfficeSettingsCardId::appVersion, base + QStringLiteral("account/AppVersionCard.qml"),
         &make<AppVersionCardViewModel>},
        {OfficeSettingsCardId::appReleasesDownload,
         base + QStringLiteral("releases/AppReleasesDownloadSection.qml"),
         &make<AppReleasesDownloadSectionViewModel>},
        {OfficeSettingsCardId::companyDeletion, base + QStringLiteral("company/CompanyDeletionCard.qml"),
         &make<CompanyDeletionCardViewModel>},
    };
    return cards;
}

const OfficeSettingsCardMount *mountIn(const QList<OfficeSettingsCardMount> &mounts, OfficeSettingsCardId id)
{
    for (const OfficeSettingsCardMount &mount : mounts) {
        if (mount.id == id) {
            return &mount;
        }
    }
    return nullptr;
}

// Takes everything by value: the card that started it may go meanwhile.
QCoro::Task<void>
changeAdminPassword(ProviderContainer *container,
                    std::function<QCoro::Task<void>(ProviderContainer &, QString, QString)> change,
                    QString companyCode, QString newPassword)
{
    if (!change) {
        throw std::logic_error("the office administrator's password change is not mounted");
    }
    co_await change(*container, std::move(companyCode), std::move(newPassword));
}

QString passwordPage()
{
    return QStringLiteral("qrc:/Vantoro/Settings/cards/account/ChangePasswordCard.qml");
}

} // namespace

OfficeSettingsScreenViewModel::OfficeSettingsScreenViewModel(ProviderContainer &container,
                                                             Localizer &localizer,
                                                             OfficeSettingsMounts mounts, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_mounts(std::move(mounts)),
      m_cards(
          new KeyedListModel({QStringLiteral("key"), QStringLiteral("page"), QStringLiteral("takesTexts")},
                             QStringLiteral("key"), this)),
      m_companyCode(new ProviderProperty(container, currentCompanyCodeProvider, this))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &OfficeSettingsScreenViewModel::textsChanged);
    connect(m_companyCode, &ProviderProperty::changed, this, &OfficeSettingsScreenViewModel::followCompany);
    followCompany();
}

OfficeSettingsScreenViewModel::~OfficeSettingsScreenViewModel() = default;

QString OfficeSettingsScreenViewModel::title() const
{
    return m_localizer.catalogue().sectionSettings();
}

QString OfficeSettingsScreenViewModel::nameOf(OfficeSettingsCardId id)
{
    switch (id) {
    case OfficeSettingsCardId::demoData:
        return QStringLiteral("demoData");
    case OfficeSettingsCardId::billingProfile:
        return QStringLiteral("billingProfile");
    case OfficeSettingsCardId::technicianDevices:
        return QStringLiteral("technicianDevices");
    case OfficeSettingsCardId::tourRestart:
        return QStringLiteral("tourRestart");
    case OfficeSettingsCardId::adminPassword:
        return QStringLiteral("adminPassword");
    case OfficeSettingsCardId::customActivities:
        return QStringLiteral("customActivities");
    case OfficeSettingsCardId::branding:
        return QStringLiteral("branding");
    case OfficeSettingsCardId::attendanceGps:
        return QStringLiteral("attendanceGps");
    case OfficeSettingsCardId::payrollPremiums:
        return QStringLiteral("payrollPremiums");
    case OfficeSettingsCardId::holidayCalendar:
        return QStringLiteral("holidayCalendar");
    case OfficeSettingsCardId::certifications:
        return QStringLiteral("certifications");
    case OfficeSettingsCardId::language:
        return QStringLiteral("language");
    case OfficeSettingsCardId::support:
        return QStringLiteral("support");
    case OfficeSettingsCardId::reportBug:
        return QStringLiteral("reportBug");
    case OfficeSettingsCardId::appVersion:
        return QStringLiteral("appVersion");
    case OfficeSettingsCardId::appReleasesDownload:
        return QStringLiteral("appReleasesDownload");
    case OfficeSettingsCardId::companyDeletion:
        return QStringLiteral("companyDeletion");
    }
    return {};
}

void OfficeSettingsScreenViewModel::followCompany()
{
    const QString code = m_container.read(currentCompanyCodeProvider);
    if (m_row && code == m_followedCode) {
        return;
    }
    m_followedCode = code;
    delete m_row;
    m_row = new ProviderProperty(m_container, companyLicenseByCodeProvider(code), this);
    connect(m_row, &ProviderProperty::changed, this, &OfficeSettingsScreenViewModel::updateCards);
    updateCards();
}

std::optional<CompanyLicense> OfficeSettingsScreenViewModel::companyRow() const
{
    if (!m_row || !m_row->hasValue() || m_row->value().isNull()) {
        return std::nullopt;
    }
    return m_row->value().value<CompanyLicense>();
}

QList<OfficeSettingsCardId> OfficeSettingsScreenViewModel::shownCards() const
{
    const bool rowKnown = companyRow().has_value();
    QList<OfficeSettingsCardId> shown;
    for (const OfficeSettingsCardId id : kOrder) {
        if (rowKnown || !needsCompanyRow(id)) {
            shown.append(id);
        }
    }
    return shown;
}

const OfficeSettingsCardMount *OfficeSettingsScreenViewModel::mountOf(OfficeSettingsCardId id) const
{
    const OfficeSettingsCardMount *mount = mountIn(ownCards(), id);
    return mount ? mount : mountIn(m_mounts.cards, id);
}

void OfficeSettingsScreenViewModel::updateCards()
{
    QList<QVariantMap> rows;
    for (const OfficeSettingsCardId id : shownCards()) {
        const OfficeSettingsCardMount *mount = mountOf(id);
        const QString page = id == OfficeSettingsCardId::adminPassword ? passwordPage()
                             : mount                                   ? mount->page
                                                                       : QString();
        rows.append({{QStringLiteral("key"), m_followedCode + QLatin1Char(':') + nameOf(id)},
                     {QStringLiteral("page"), page},
                     {QStringLiteral("takesTexts"), mount && mount->takesTexts}});
    }
    m_cards->setRows(rows);
    // A new hash (this card's own change, or one pulled from another
    // device) is the one the next change is checked against.
    if (const std::optional<CompanyLicense> row = companyRow(); row && m_passwordCard) {
        m_passwordCard->setStoredHash(row->adminPassword.value_or(QString()));
    }
}

QObject *OfficeSettingsScreenViewModel::createCardViewModel(const QString &key, QObject *parent)
{
    const QString prefix = m_followedCode + QLatin1Char(':');
    if (!key.startsWith(prefix)) {
        return nullptr;
    }
    const QString name = key.mid(prefix.size());
    std::optional<OfficeSettingsCardId> id;
    for (const OfficeSettingsCardId candidate : shownCards()) {
        if (nameOf(candidate) == name) {
            id = candidate;
        }
    }
    if (!id) {
        return nullptr;
    }
    QObject *viewModel = nullptr;
    if (*id == OfficeSettingsCardId::adminPassword) {
        const std::optional<CompanyLicense> row = companyRow();
        ProviderContainer *container = &m_container;
        const auto change = m_mounts.changeAdminPassword;
        const QString companyCode = m_followedCode;
        auto *card = new ChangePasswordCardViewModel(
            m_localizer, row ? row->adminPassword.value_or(QString()) : QString(),
            [container, change, companyCode](QString newPassword) {
                return changeAdminPassword(container, change, companyCode, std::move(newPassword));
            },
            parent);
        m_passwordCard = card;
        viewModel = card;
    } else {
        const OfficeSettingsCardMount *mount = mountOf(*id);
        if (!mount || !mount->viewModel) {
            return nullptr;
        }
        viewModel = mount->viewModel(m_container, m_localizer, parent);
    }
    // The card's parent owns it, not the QML engine.
    QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
    return viewModel;
}

void OfficeSettingsScreenViewModel::handOverCardViewModel(QObject *viewModel, QObject *card)
{
    handOverViewModel(viewModel, card);
}
