/*
 * Turns a provider's list of interventions into display cards for two screens that differ only in
 * their provider, texts, empty icon and card function. The shared base class watches the provider
 * and rebuilds the whole card list through that function whenever the rows or the language change.
 * state() reads both the provider and the finished cards, so the cards are replaced before
 * cardsChanged is emitted. Tapping a card only emits a location; the page does the navigating.
 */
#include "features/technician/presentation/screens/technician_intervention_lists.h"

#include "core/i18n/describe_error.h"
#include "core/i18n/labels.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/view_dates.h"
#include "core/interventions/intervention_providers.h"
#include "features/technician/presentation/screens/technician_sections.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/month_grid.h"

#include <QColor>
#include <QPointer>

namespace {

// Status colours of today's list: completed green, anything else orange
// (a darker orange for the icon and the text).
const QColor kCompletedGreen = QColor::fromRgb(0xFF2FBF71);
const QColor kPendingOrange = QColor::fromRgb(0xFFFF6B35);
const QColor kPendingOrangeDark = QColor::fromRgb(0xFFCC5510);

// The keys must match the role names given to the KeyedListModel in the header. The anchor starts
// out empty and a caller may overwrite it.
QVariantMap card(const Intervention &intervention, const QString &icon, const QColor &tint, const QColor &accent,
                 const QString &subtitle, const QString &pill)
{
    return QVariantMap{{QStringLiteral("id"), intervention.id},
                       {QStringLiteral("icon"), icon},
                       {QStringLiteral("tint"), tint},
                       {QStringLiteral("accent"), accent},
                       {QStringLiteral("title"), intervention.clientName},
                       {QStringLiteral("subtitle"), subtitle},
                       {QStringLiteral("pill"), pill},
                       {QStringLiteral("anchor"), QString()}};
}

// Only the completed status gets the green look; every other status falls into the orange branch,
// so a newly added status would show as in progress too.
QVariantMap todayCard(const TechnicianInterventionListViewModel &list, const Intervention &intervention,
                      qsizetype index)
{
    const AppLocalizations &t = list.texts();
    const bool completed = intervention.status == InterventionStatus::completed;
    QVariantMap result = card(intervention, completed ? QStringLiteral("check_circle") : QStringLiteral("pending_actions"),
                              completed ? kCompletedGreen : kPendingOrange,
                              completed ? kCompletedGreen : kPendingOrangeDark,
                              intervention.clientAddress.value_or(t.techAddressMissing()),
                              completed ? t.techStatusCompleted() : t.techStatusInProgress());
    // Inserting replaces the empty anchor from card(). The anchor belongs to the position, not the
    // intervention: after a reorder, the rebuild gives it to the new first row.
    if (index == 0) {
        result.insert(QStringLiteral("anchor"), technicianTodayFirstCardAnchor());
    }
    return result;
}

// The approval colour serves as both tint and accent. A report without a completion time shows "-"
// in its place.
QVariantMap reportCard(const TechnicianInterventionListViewModel &list, const Intervention &intervention, qsizetype)
{
    const AppLocalizations &t = list.texts();
    const QColor colour = month_grid::approvalStatusColor(intervention.approvalStatus);
    return card(intervention, QStringLiteral("assignment_turned_in"), colour, colour,
                t.techCompletedAt(intervention.completedAt ? list.time(*intervention.completedAt)
                                                           : QStringLiteral("-")),
                approvalStatusLabel(t, intervention.approvalStatus));
}

} // namespace

// Intervention 42 gives "/technician/42".
QString interventionLocation(qint64 interventionId)
{
    return QStringLiteral("/technician/%1").arg(interventionId);
}

ProviderProperty::ErrorText errorWithDetailText(Localizer &localizer)
{
    return localizedErrorText(localizer);
}

TechnicianInterventionListViewModel::TechnicianInterventionListViewModel(
    ProviderContainer &container, Localizer &localizer, const StreamProvider<QList<Intervention>> &rows,
    TextKey title, TextKey emptyText, QString emptyIcon, CardOf cardOf, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_title(title), m_emptyText(emptyText),
      m_emptyIcon(std::move(emptyIcon)), m_cardOf(std::move(cardOf))
{
    // Created in the body, but m_cards already exists by then through its initializer in the
    // class, so rebuildCards() can use both.
    m_rows = new ProviderProperty(container, rows, this, DefaultToVariant(), errorWithDetailText(localizer));
    connect(m_rows, &ProviderProperty::changed, this, &TechnicianInterventionListViewModel::rebuildCards);
    // The cards hold finished texts such as the pill and the formatted time, so a language change
    // has to rebuild them as well as announce the title and empty text.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        rebuildCards();
    });
    // Rows the provider already holds are shown at once; without this call the cards would stay
    // empty until the next change.
    rebuildCards();
}

QString TechnicianInterventionListViewModel::title() const
{
    // The stored key is a pointer to a catalogue method, called anew on each read, so the title
    // follows the current language.
    return (texts().*m_title)();
}

QString TechnicianInterventionListViewModel::emptyText() const
{
    return (texts().*m_emptyText)();
}

// The error is tested first, so a failure wins even when an earlier value is still held. "empty"
// is reported only once a value has arrived, which keeps a list that is still loading from showing
// the empty text.
QString TechnicianInterventionListViewModel::state() const
{
    if (m_rows->hasError()) {
        return QStringLiteral("error");
    }
    if (!m_rows->hasValue()) {
        return QStringLiteral("loading");
    }
    return m_cards->count() == 0 ? QStringLiteral("empty") : QStringLiteral("list");
}

QString TechnicianInterventionListViewModel::errorText() const
{
    return m_rows->hasError() ? m_rows->error() : QString();
}

QString TechnicianInterventionListViewModel::time(const QDateTime &dateTime) const
{
    // Converted to local time before formatting: 08:30 UTC reads as 10:30 on a device two hours
    // ahead.
    return viewDates(m_localizer).time(dateTime.toLocalTime());
}

void TechnicianInterventionListViewModel::openIntervention(qint64 interventionId)
{
    emit navigationRequested(interventionLocation(interventionId));
}

void TechnicianInterventionListViewModel::rebuildCards()
{
    QList<QVariantMap> result;
    // The same condition under which state() gives "empty" or "list"; while loading or after an
    // error the cards are cleared, so no old rows remain behind the error text.
    if (m_rows->hasValue() && !m_rows->hasError()) {
        const QList<Intervention> rows = m_rows->value().value<QList<Intervention>>();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            result.append(m_cardOf(*this, rows[i], i));
        }
    }
    // The model is filled before the signal, because state() counts its rows when the page reads
    // it again.
    m_cards->setRows(result);
    emit cardsChanged();
}

// The base constructor already builds the first cards, before this class's own part exists. The
// card function therefore takes the base type and must rely on nothing from the derived class.
TechnicianTodayViewModel::TechnicianTodayViewModel(ProviderContainer &container, Localizer &localizer,
                                                   QObject *parent)
    : TechnicianInterventionListViewModel(container, localizer, todayInterventionsProvider,
                                          &AppLocalizations::techTodayTitle, &AppLocalizations::techTodayEmpty,
                                          QStringLiteral("assignment"), &todayCard, parent)
{
}

// Like today's list, this only picks the provider, texts, icon and card function; reportCard is
// called from within the base constructor too.
TechnicianReportsViewModel::TechnicianReportsViewModel(ProviderContainer &container, Localizer &localizer,
                                                       QObject *parent)
    : TechnicianInterventionListViewModel(container, localizer, completedTodayProvider,
                                          &AppLocalizations::techReportsTitle, &AppLocalizations::techReportsEmpty,
                                          QStringLiteral("playlist_add_check"), &reportCard, parent)
{
}
