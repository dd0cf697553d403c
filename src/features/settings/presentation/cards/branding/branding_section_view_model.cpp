/*
 * Connects the letterhead form to the stored branding row. Row changes arrive through m_branding
 * and rowChanged(), which fills the fields the first time and refreshes the logo every time. A
 * picked image waits in m_pendingLogo and takes precedence over the stored logo until a save
 * succeeds. save() passes trimmed copies of the fields and the image bytes to the repository, and
 * runCardWrite() drives the saving flag that blocks further picks and saves.
 */
#include "branding_section_view_model.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "features/settings/presentation/providers/company_branding_providers.h"
#include "features/settings/presentation/widgets/card_write.h"
#include "features/settings/presentation/widgets/image_pick.h"
#include "shared/widgets/scaffold_messenger.h"

namespace {

std::optional<CompanyBrandingSetting> brandingRow(const ProviderProperty &property)
{
    // Loading, failed and null values all count as no row, so callers have a single case to
    // handle.
    if (property.hasError() || !property.hasValue() || property.value().isNull()) {
        return std::nullopt;
    }
    return property.value().value<CompanyBrandingSetting>();
}

std::optional<QString> trimmedOrNone(const QString &text)
{
    // " 12 " becomes "12", while "" and "   " both become no value.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

BrandingSectionViewModel::BrandingSectionViewModel(ProviderContainer &container, Localizer &localizer,
                                                   QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_branding(new ProviderProperty(container, companyBrandingProvider, this))
{
    connect(m_branding, &ProviderProperty::changed, this, &BrandingSectionViewModel::rowChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, &BrandingSectionViewModel::textsChanged);
    // The signal reports later changes only; this call takes in a row the property already holds.
    rowChanged();
}

void BrandingSectionViewModel::setField(Field field, const QString &text)
{
    if (m_fields[field] != text) {
        m_fields[field] = text;
        emit fieldsChanged();
    }
}

QString BrandingSectionViewModel::logoPath() const
{
    if (m_pendingLogo) {
        return m_pendingLogo->path;
    }
    const std::optional<CompanyBrandingSetting> row = brandingRow(*m_branding);
    return row ? row->logoPlaceholder.value_or(QString()) : QString();
}

QString BrandingSectionViewModel::logoRevision() const
{
    if (m_pendingLogo) {
        // The prefix keeps a picked file's revision from ever equalling a stored one, which is a
        // plain number. Two picks in a row give "picked-1" and "picked-2".
        return QStringLiteral("picked-%1").arg(m_pickCount);
    }
    // A new logo is written under the same name: the row's save time tells
    // the versions apart.
    const std::optional<CompanyBrandingSetting> row = brandingRow(*m_branding);
    return row ? QString::number(row->updatedAt.toMSecsSinceEpoch()) : QString();
}

void BrandingSectionViewModel::rowChanged()
{
    const std::optional<CompanyBrandingSetting> row = brandingRow(*m_branding);
    if (row && !m_filled) {
        m_filled = true;
        // The order must match the Field enum, because the loop below pairs both by index:
        // stored[2] is the VAT number, as is VatNumber.
        const std::optional<QString> stored[FieldCount] = {row->displayName, row->address, row->vatNumber,
                                                           row->phone,       row->email,   row->website,
                                                           row->footerNote};
        for (int i = 0; i < FieldCount; ++i) {
            m_fields[i] = stored[i].value_or(QString());
        }
        emit fieldsChanged();
    }
    // Outside the condition above, since a later row can bring another logo path or save time even
    // though the fields are no longer filled.
    emit logoChanged();
}

void BrandingSectionViewModel::pickLogo()
{
    if (!m_saving) {
        UncaughtErrors::runDetached(pick(this));
    }
}

// Static, with a QPointer in place of this: the pointer turns null if the view model is destroyed
// while the dialog is open. Before the wait it must not be null, as pickLogo() ensures.
QCoro::Task<> BrandingSectionViewModel::pick(QPointer<BrandingSectionViewModel> model)
{
    QCoro::Task<std::optional<PickedFile>> picking = pickImageFile(model.data(), model->m_localizer);
    std::optional<PickedFile> picked = co_await std::move(picking);
    // The saving flag is tested again because a save may have started while the dialog was open.
    // An image accepted now would not be part of that save, yet its success would reset
    // m_pendingLogo and lose it.
    if (model && picked && !model->m_saving) {
        model->m_pendingLogo = std::move(picked);
        ++model->m_pickCount;
        emit model->logoChanged();
    }
}

void BrandingSectionViewModel::save()
{
    if (m_saving) {
        return;
    }
    const BrandingTexts texts{
        .displayName = trimmedOrNone(m_fields[DisplayName]),
        .address = trimmedOrNone(m_fields[Address]),
        .vatNumber = trimmedOrNone(m_fields[VatNumber]),
        .phone = trimmedOrNone(m_fields[Phone]),
        .email = trimmedOrNone(m_fields[Email]),
        .website = trimmedOrNone(m_fields[Website]),
        .footerNote = trimmedOrNone(m_fields[FooterNote]),
    };
    std::optional<QByteArray> logo;
    if (m_pendingLogo) {
        // The bytes are copied, not moved, so the pending logo survives a failed save and goes
        // along with the next one. Without a pick, the repository receives no logo.
        logo = m_pendingLogo->bytes;
    }
    const std::shared_ptr<CompanyBrandingRepository> repository =
        m_container.read(companyBrandingRepositoryProvider);
    QCoro::Task<> saving =
        repository->save(m_container.read(currentCompanyCodeProvider), texts, std::move(logo));
    runCardWrite(
        this, m_localizer, std::move(saving), [this](bool busy) { setSaving(busy); },
        [this] {
            // Reset before the signal, so that logoPath() and logoRevision() already read from the
            // stored row when the tile asks again.
            m_pendingLogo.reset();
            emit logoChanged();
            showAppSnackBar(m_localizer.catalogue().brandingSaved());
        });
}

void BrandingSectionViewModel::setSaving(bool saving)
{
    if (saving != m_saving) {
        m_saving = saving;
        emit savingChanged();
    }
}
