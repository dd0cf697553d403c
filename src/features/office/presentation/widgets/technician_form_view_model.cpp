// The technician form: fields, hire date, save rules and delete.
#include "features/office/presentation/widgets/technician_form_view_model.h"

#include "core/session/session_providers.h"
#include "core/utils/optional_text.h"
#include "features/office/presentation/providers/office_repository_providers.h"
#include "features/office/presentation/widgets/master_data_dates.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"
#include "shared/widgets/scaffold_messenger.h"

namespace {

// The hire-date picker opens no earlier than this day.
const QDate kFirstHireDay(2000, 1, 1);
// ... and ends a year from now.
constexpr qint64 kHireWindowAheadSecs = 365LL * 86400;

// The write of a creation, whose new id the form does not need.
QCoro::Task<> ignoreResult(QCoro::Task<qint64> created)
{
    // The parameter holds the task in this coroutine's frame until the write is done.
    co_await std::move(created);
}

} // namespace

// The picker's last day is worked out once, when the form is made, as 365 days of 86400 seconds
// from now. Across a leap day it therefore falls one calendar day short of a year: 10 January 2024
// gives 9 January 2025.
TechnicianFormViewModel::TechnicianFormViewModel(ProviderContainer &container, Localizer &localizer,
                                                 std::optional<Technician> existing, QObject *parent)
    : MasterDataForm(parent), m_container(container), m_localizer(localizer), m_existing(std::move(existing)),
      m_pickerLastDate(Clock::instance().now().addSecs(kHireWindowAheadSecs).date().toString(Qt::ISODate))
{
    // Missing optional texts become empty fields, and save turns blank ones back into none. The
    // password is not filled in, so an untouched field means that none was entered.
    if (m_existing) {
        m_fullName = m_existing->fullName;
        m_technicianCode = m_existing->technicianCode;
        m_phone = m_existing->phoneNumber.value_or(QString());
        m_loginEmail = m_existing->loginEmail.value_or(QString());
        m_hireDate = m_existing->hireDate;
        m_active = m_existing->isActive;
    }
    // The hire date is shown as formatted text, so it has to be read again in the new language
    // too.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit hireDateChanged();
    });
}

QString TechnicianFormViewModel::titleText() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    return editing() ? texts.technicianFormEdit() : texts.technicianFormNew();
}

// Keeps the text as typed; trimming waits for save, so that a space can be typed between two
// names. The comparison stops a field that writes its own value back from signalling again. The
// other text setters work alike.
void TechnicianFormViewModel::setFullName(const QString &text)
{
    if (text != m_fullName) {
        m_fullName = text;
        emit fieldsChanged();
    }
}

void TechnicianFormViewModel::setTechnicianCode(const QString &text)
{
    if (text != m_technicianCode) {
        m_technicianCode = text;
        emit fieldsChanged();
    }
}

void TechnicianFormViewModel::setPhone(const QString &text)
{
    if (text != m_phone) {
        m_phone = text;
        emit fieldsChanged();
    }
}

void TechnicianFormViewModel::setLoginEmail(const QString &text)
{
    if (text != m_loginEmail) {
        m_loginEmail = text;
        emit fieldsChanged();
    }
}

void TechnicianFormViewModel::setPassword(const QString &text)
{
    if (text != m_password) {
        m_password = text;
        emit fieldsChanged();
    }
}

QString TechnicianFormViewModel::hireDateText() const
{
    if (!m_hireDate) {
        return m_localizer.catalogue().commonNotSpecifiedFem();
    }
    // The day depends on the time zone. Midnight of 1 June at UTC+2 is 22:00 on 31 May in UTC, so
    // a value held in UTC would show the wrong day without the conversion.
    return viewDates(m_localizer).date(m_hireDate->toLocalTime());
}

QString TechnicianFormViewModel::pickerFirstDate() const
{
    return kFirstHireDay.toString(Qt::ISODate);
}

QString TechnicianFormViewModel::pickerInitialDate() const
{
    // A stored date outside the window opens as it is: the picker widens its
    // window to take it in.
    return m_hireDate ? isoDayOf(m_hireDate) : Clock::instance().now().date().toString(Qt::ISODate);
}

void TechnicianFormViewModel::setActive(bool active)
{
    if (active != m_active) {
        m_active = active;
        emit fieldsChanged();
    }
}

// Goes with save, which passes no password when the field is empty.
QString TechnicianFormViewModel::passwordHint() const
{
    return editing() ? m_localizer.catalogue().commonLeaveBlankToKeep() : QString();
}

void TechnicianFormViewModel::setHireDate(const QString &isoDate)
{
    // Text that yields no day leaves the current date as it is. With no date set yet, a valid day
    // always counts as a change.
    const std::optional<QDateTime> day = localMidnightOf(isoDate);
    if (day && day != m_hireDate) {
        m_hireDate = day;
        emit hireDateChanged();
    }
}

void TechnicianFormViewModel::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit fieldsChanged();
}

void TechnicianFormViewModel::save()
{
    // Stops a second press from starting another write while one is running.
    if (busy()) {
        return;
    }
    const QString fullName = m_fullName.trimmed();
    const QString technicianCode = m_technicianCode.trimmed();
    // Checked after trimming, so a name or code of spaces alone counts as missing. Nothing is
    // written then, and the typed fields stay as they are.
    if (fullName.isEmpty() || technicianCode.isEmpty()) {
        showAppSnackBar(m_localizer.catalogue().technicianFormRequired());
        return;
    }
    const std::optional<QString> phone = trimmedOrNone(m_phone);
    const std::optional<QString> email = trimmedOrNone(m_loginEmail);
    // The password as typed, surrounding spaces included.
    const std::optional<QString> password = noneIfEmpty(m_password);
    const std::shared_ptr<TechnicianRepository> repository = m_container.read(technicianRepositoryProvider);
    if (m_existing) {
        // An update sends all the form's fields, not just the changed ones. The shared pointer
        // goes along with the task because a member coroutine does not keep its object alive by
        // itself.
        startWrite(repository, repository->update({.id = m_existing->id,
                                                   .fullName = fullName,
                                                   .technicianCode = technicianCode,
                                                   .phoneNumber = phone,
                                                   .hireDate = m_hireDate,
                                                   .isActive = m_active,
                                                   .loginEmail = email,
                                                   .loginPassword = password}));
        return;
    }
    // The company code is read at the moment of saving and is sent for a new technician only; an
    // update identifies the row by its id.
    QCoro::Task<qint64> created = repository->create({.companyCode = m_container.read(currentCompanyCodeProvider),
                                                      .fullName = fullName,
                                                      .technicianCode = technicianCode,
                                                      .phoneNumber = phone,
                                                      .hireDate = m_hireDate,
                                                      .isActive = m_active,
                                                      .loginEmail = email,
                                                      .loginPassword = password});
    // Dropping the id gives creation the same task type as update and remove, so startWrite can
    // take all three.
    startWrite(repository, ignoreResult(std::move(created)));
}

void TechnicianFormViewModel::requestDelete()
{
    if (!m_existing || busy()) {
        return;
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    // Nothing is deleted here: the view asks the question and calls confirmDelete on a yes. The
    // body names the technician as stored, not as currently typed in the field.
    emit deleteConfirmationRequested(texts.technicianDeleteTitle(), texts.technicianDeleteBody(m_existing->fullName));
}

void TechnicianFormViewModel::confirmDelete()
{
    // Checked again because a write may have started between the question and the answer.
    if (!m_existing || busy()) {
        return;
    }
    const std::shared_ptr<TechnicianRepository> repository = m_container.read(technicianRepositoryProvider);
    startWrite(repository, repository->remove(m_existing->id));
}
