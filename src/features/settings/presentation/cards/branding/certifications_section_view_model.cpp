/*
 * Mirrors the company's certifications provider into a list model for QML. Each provider change
 * runs refresh(), which rebuilds the rows and then emits the one signal behind the state, error
 * and text properties. Deleting goes to the repository and does not edit the rows here; they
 * change when the provider reports a new list.
 */
#include "certifications_section_view_model.h"

#include "certification_upload_dialog_model.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/i18n/describe_error.h"
#include "features/settings/presentation/providers/company_branding_providers.h"
#include "features/settings/presentation/widgets/card_write.h"

#include <QVariantMap>

CertificationsSectionViewModel::CertificationsSectionViewModel(ProviderContainer &container,
                                                               Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_certifications(new ProviderProperty(container, companyCertificationsProvider, this,
                                            DefaultToVariant{}, localizedErrorText(localizer)))
{
    connect(m_certifications, &ProviderProperty::changed, this, &CertificationsSectionViewModel::refresh);
    // Goes straight to changed() without refresh(), as the rows contain no translated text.
    connect(&m_localizer, &Localizer::languageChanged, this, &CertificationsSectionViewModel::changed);
    refresh();
}

QString CertificationsSectionViewModel::state() const
{
    // The error is tested first, so a failure shows even if the property still has a value.
    if (m_certifications->hasError()) {
        return QStringLiteral("error");
    }
    if (!m_certifications->hasValue()) {
        return QStringLiteral("loading");
    }
    return m_rows->count() == 0 ? QStringLiteral("empty") : QStringLiteral("list");
}

CertificationUploadDialogModel *CertificationsSectionViewModel::createUploadDialog()
{
    // Made without a parent, so deleting this view model does not delete the model of a dialog
    // that is still open.
    return new CertificationUploadDialogModel(m_container, m_localizer);
}

QString CertificationsSectionViewModel::deleteBody(qint64 id) const
{
    // The badge may have left the list since the dialog was asked for; the text is then built with
    // an empty title.
    const std::optional<CompanyCertification> badge = find(id);
    return m_localizer.catalogue().certificationsDeleteBody(badge ? badge->title : QString());
}

void CertificationsSectionViewModel::deleteBadge(qint64 id)
{
    const std::shared_ptr<CompanyCertificationRepository> repository =
        m_container.read(companyCertificationRepositoryProvider);
    // The busy callback does nothing, because this card has no flag for a running deletion.
    runCardWrite(this, m_localizer, repository->remove(id), [](bool) {});
}

std::optional<CompanyCertification> CertificationsSectionViewModel::find(qint64 id) const
{
    // value_or() returns the list by value, so the loop keeps it alive; without a value the list
    // is empty and nothing is found. The match is returned as a copy that does not depend on the
    // list.
    for (const CompanyCertification &badge :
         rowsOf<CompanyCertification>(m_certifications).value_or(QList<CompanyCertification>())) {
        if (badge.id == id) {
            return badge;
        }
    }
    return std::nullopt;
}

void CertificationsSectionViewModel::refresh()
{
    QList<QVariantMap> rows;
    for (const CompanyCertification &badge :
         rowsOf<CompanyCertification>(m_certifications).value_or(QList<CompanyCertification>())) {
        // The keys must match the role names given to KeyedListModel in the header, where "id"
        // also identifies a row.
        rows.append(QVariantMap{
            {QStringLiteral("id"), badge.id},
            {QStringLiteral("title"), badge.title},
            {QStringLiteral("imagePath"), badge.imagePlaceholder},
        });
    }
    // Set before the signal, because state() counts these rows to choose between "empty" and
    // "list".
    m_rows->setRows(rows);
    emit changed();
}
