/*
 * Supplies the texts and the download address of the device setup card. The address is settled at
 * construction, while the third step is rebuilt on each read from the current catalogue and
 * company code, so the signals only have to tell QML to read again.
 */
#include "technician_devices_card.h"

#include "build_settings.h"
#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QClipboard>
#include <QGuiApplication>

// The localizer is held by reference and must outlive this object. The company code property is a
// child and goes with it.
TechnicianDevicesCardViewModel::TechnicianDevicesCardViewModel(ProviderContainer &container,
                                                               Localizer &localizer, QString apkUrl,
                                                               QObject *parent)
    : QObject(parent), m_localizer(localizer),
      m_apkUrl(apkUrl.isEmpty() ? BuildSettings::androidApkUrl() : std::move(apkUrl)),
      m_companyCode(new ProviderProperty(container, currentCompanyCodeProvider, this))
{
    connect(&m_localizer, &Localizer::languageChanged, this,
            &TechnicianDevicesCardViewModel::languageChanged);
    // The third step depends on two sources, the language and the company code, so a change of
    // either one announces it.
    connect(&m_localizer, &Localizer::languageChanged, this,
            &TechnicianDevicesCardViewModel::step3TextChanged);
    connect(m_companyCode, &ProviderProperty::changed, this,
            &TechnicianDevicesCardViewModel::step3TextChanged);
}

QString TechnicianDevicesCardViewModel::step3Text() const
{
    return m_localizer.catalogue().settingsTechSetupStep3(m_companyCode->value().toString());
}

void TechnicianDevicesCardViewModel::copyLink()
{
    // The copied text is the same m_apkUrl that the apkUrl property exposes.
    QGuiApplication::clipboard()->setText(m_apkUrl);
    showAppSnackBar(m_localizer.catalogue().settingsTechSetupLinkCopied());
}
