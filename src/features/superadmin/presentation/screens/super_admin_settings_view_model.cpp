/*
 * Builds the settings cards through the supplied makers and keeps the password card in step with
 * the operator's settings row. The constructor makes the cards that need no row, then runs
 * followRow once by hand and again whenever m_row changes. The first row that arrives creates the
 * password card, and a later one hands its hash to the card already there.
 */
#include "super_admin_settings_view_model.h"

#include "features/superadmin/presentation/providers/super_admin_settings_providers.h"

SuperAdminSettingsViewModel::SuperAdminSettingsViewModel(ProviderContainer &container, Localizer &localizer,
                                                         SuperAdminSettingsCards cards, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_cards(std::move(cards)),
      m_row(new ProviderProperty(container, superAdminSettingsProvider, this)),
      m_tour(m_cards.tourRestart(container, localizer, this)),
      m_billing(m_cards.billingSettings(container, localizer, this)),
      m_support(m_cards.supportContacts(container, localizer, this)),
      m_language(m_cards.language(container, localizer, this)),
      m_reportBug(m_cards.reportBug(container, localizer, this)),
      m_version(m_cards.appVersion(container, localizer, this)),
      m_releases(m_cards.releases(container, localizer, this))
{
    connect(m_row, &ProviderProperty::changed, this, &SuperAdminSettingsViewModel::followRow);
    connect(&m_localizer, &Localizer::languageChanged, this, &SuperAdminSettingsViewModel::textsChanged);
    // Takes up a row the provider may already hold, for which no change signal would follow.
    followRow();
}

SuperAdminSettingsViewModel::~SuperAdminSettingsViewModel() = default;

void SuperAdminSettingsViewModel::followRow()
{
    // A missing row reads as a null value.
    const QVariant value = m_row->value();
    const std::optional<SuperAdminSetting> row =
        value.isValid() ? std::optional<SuperAdminSetting>(value.value<SuperAdminSetting>()) : std::nullopt;
    if (!m_row->hasValue() || !row) {
        // A row that went (never in practice) takes its card along; a
        // reload keeps the card it had.
        if (m_row->hasValue() && m_password) {
            // Deferred deletion keeps the object valid until control returns to the event loop,
            // after passwordCardChanged has told the bindings to drop it.
            m_password->deleteLater();
            m_password = nullptr;
            emit passwordCardChanged();
        }
        return;
    }
    if (m_password) {
        // The same object stays in place, so passwordCard does not notify and the page keeps its
        // bindings.
        m_cards.setStoredHash(m_password, row->passwordHash);
        return;
    }
    m_password = m_cards.changePassword(m_container, m_localizer, row->passwordHash, this);
    emit passwordCardChanged();
}
