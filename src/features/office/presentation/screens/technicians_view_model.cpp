// The technicians screen: list, search, cards and the active switch.
#include "features/office/presentation/screens/technicians_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/widgets/master_data_dates.h"
#include "l10n/generated/app_localizations.h"

#include <QPointer>
#include <QQmlEngine>

TechniciansViewModel::TechniciansViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    // The rows travel as a QVariant holding QList<Technician>. rows() unpacks exactly that type,
    // so the two must be changed together.
    m_technicians = new ProviderProperty(
        container, techniciansProvider, this,
        [](const QList<Technician> &rows) { return QVariant::fromValue(rows); },
        localizedErrorText(localizer));
    connect(m_technicians, &ProviderProperty::changed, this, &TechniciansViewModel::refresh);
    // The cards hold finished texts and dates, so a new language means building them again, not
    // just announcing the labels.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        refresh();
    });
    // Takes in a value that was there before the connection. m_state is still empty here, so this
    // first run always announces the list.
    refresh();
}

QList<Technician> TechniciansViewModel::filter(const QList<Technician> &technicians, const QString &query)
{
    // A query of blanks counts as empty. Otherwise " Ab " becomes "ab" and finds the code "AB-7"
    // as well as a name with "ab" in the middle.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty()) {
        return technicians;
    }
    QList<Technician> matching;
    for (const Technician &technician : technicians) {
        if (technician.fullName.toLower().contains(needle) || technician.technicianCode.toLower().contains(needle)) {
            matching.append(technician);
        }
    }
    return matching;
}

void TechniciansViewModel::setQuery(const QString &query)
{
    if (query != m_query) {
        // Stored as typed, blanks included; filter() trims its own copy.
        m_query = query;
        emit queryChanged();
        refresh();
    }
}

QList<Technician> TechniciansViewModel::rows() const
{
    return m_technicians->value().value<QList<Technician>>();
}

QString TechniciansViewModel::noMatchText() const
{
    return m_localizer.catalogue().techniciansNoMatch(m_query);
}

void TechniciansViewModel::refresh()
{
    // An empty state means that rows are there and their number decides later. The error is asked
    // first, so it wins over a value that is still held; in the error and loading states the cards
    // are cleared.
    QString state;
    if (m_technicians->hasError()) {
        state = QStringLiteral("error");
    } else if (!m_technicians->hasValue()) {
        state = QStringLiteral("loading");
    }
    const QList<Technician> all = state.isEmpty() ? rows() : QList<Technician>();
    const QList<Technician> shown = filter(all, m_query);
    if (state.isEmpty()) {
        // The unfiltered list is asked first: a company without technicians is "empty" even with a
        // query typed, and "noMatch" means that the filter removed every row.
        state = all.isEmpty() ? QStringLiteral("empty") : shown.isEmpty() ? QStringLiteral("noMatch")
                                                                            : QStringLiteral("list");
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    const AppDates dates = viewDates(m_localizer);
    QList<QVariantMap> cards;
    for (const Technician &technician : shown) {
        // The keys must match the roles that m_cards is created with.
        cards.append(QVariantMap{
            {QStringLiteral("id"), technician.id},
            {QStringLiteral("fullName"), technician.fullName},
            {QStringLiteral("codeText"), texts.techniciansCode(technician.technicianCode)},
            {QStringLiteral("phone"), technician.phoneNumber.value_or(QString())},
            {QStringLiteral("email"), technician.loginEmail.value_or(QString())},
            {QStringLiteral("hiredText"), technician.hireDate && technician.hireDate->isValid()
                                              ? texts.techniciansHiredOn(dates.date(technician.hireDate->toLocalTime()))
                                              : QString()},
            {QStringLiteral("active"), technician.isActive},
            {QStringLiteral("statusText"),
             technician.isActive ? texts.technicianFormActive() : texts.techniciansInactive()},
        });
    }
    // Called outside the condition below: within the || it would be skipped whenever the state
    // differs, and the model would keep its old rows.
    const bool cardsChanged = m_cards->setRows(cards);
    if (state != m_state || cardsChanged) {
        m_state = state;
        emit listChanged();
    }
}

void TechniciansViewModel::setActive(qint64 id, bool active)
{
    // Returns before the write has finished; a failure goes to runDetached(), not to the caller.
    UncaughtErrors::runDetached(m_container.read(technicianRepositoryProvider)->setActive(id, active));
}

TechnicianFormViewModel *TechniciansViewModel::openForm(qint64 id)
{
    std::optional<Technician> existing;
    for (const Technician &technician : rows()) {
        // Id 0 asks for a new technician, so it is ruled out before comparing.
        if (id != 0 && technician.id == id) {
            existing = technician;
        }
    }
    auto *form = new TechnicianFormViewModel(m_container, m_localizer, std::move(existing), this);
    // Keeps the QML engine's garbage collector from deleting a form that C++ owns.
    QQmlEngine::setObjectOwnership(form, QQmlEngine::CppOwnership);
    return form;
}
