/*
 * Turns one client row and a company name, both kept from construction, into the texts of the
 * profile page. Nothing here watches the row, so a changed row needs a new view model. The lines
 * are put together on each read, and a language change only emits changed to have them read again.
 */
#include "features/client/presentation/screens/client_profile_view_model.h"

#include "l10n/generated/app_localizations.h"

namespace {

// The stored text without surrounding blanks, or none when nothing is left.
std::optional<QString> shown(const std::optional<QString> &value)
{
    // A missing value and one of blanks alone both end as none, so neither leaves an empty line on
    // the page.
    const QString text = value.value_or(QString()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

ClientProfileViewModel::ClientProfileViewModel(ProviderContainer &, Localizer &localizer, Client client,
                                               QString companyName, QObject *parent)
    : QObject(parent), m_localizer(localizer), m_client(std::move(client)),
      m_companyName(std::move(companyName))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &ClientProfileViewModel::changed);
}

QStringList ClientProfileViewModel::detailLines() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    QStringList lines;
    // The address stands alone, while contact and phone are set into translated texts.
    if (const auto address = shown(m_client.address)) {
        lines.append(*address);
    }
    if (const auto contact = shown(m_client.contactName)) {
        lines.append(texts.clientProfileContact(*contact));
    }
    if (const auto phone = shown(m_client.phone)) {
        lines.append(texts.clientProfilePhone(*phone));
    }
    return lines;
}

QString ClientProfileViewModel::providerLine() const
{
    return m_localizer.catalogue().clientServiceProvider(m_companyName);
}
