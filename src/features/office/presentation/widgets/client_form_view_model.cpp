// The client form's working values, parsing and save.
#include "features/office/presentation/widgets/client_form_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/app_language.h"
#include "core/session/session_providers.h"
#include "core/utils/optional_text.h"
#include "features/office/presentation/providers/office_repository_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Parses, checks and writes one client form. initialTexts() gives the fields their starting texts,
// which leave as a map and return as one through fromMap() when the user saves. save() parses the
// texts, refuses bad input with a snack bar, and otherwise starts createClient() or updateClient()
// inside runSave(), which reports back through finishSave(). The coroutines are static and hold
// the form by QPointer, so a write can outlast the dialog. m_saving spans the whole write and
// keeps a second save from starting beside it.
const QString kName = QStringLiteral("name");
const QString kAddress = QStringLiteral("address");
const QString kCity = QStringLiteral("city");
const QString kProvince = QStringLiteral("province");
const QString kLatitude = QStringLiteral("latitude");
const QString kLongitude = QStringLiteral("longitude");
const QString kContactName = QStringLiteral("contactName");
const QString kContactPhone = QStringLiteral("contactPhone");
const QString kPhone = QStringLiteral("phone");
const QString kNoticeHours = QStringLiteral("noticeHours");
const QString kNotes = QStringLiteral("notes");
const QString kLoginEmail = QStringLiteral("loginEmail");
const QString kPassword = QStringLiteral("password");

// Used twice: as the text a new client's form opens with, and as the value parseNoticeHours()
// falls back to.
constexpr qint64 kDefaultNoticeHours = 24;

} // namespace

// The values are matched to the struct's members by position, not by name. Their order here must
// follow the declaration order in ClientFormFields; since all are strings, a swap would compile
// and put texts into the wrong fields.
ClientFormFields ClientFormFields::fromMap(const QVariantMap &map)
{
    const auto text = [&map](const QString &key) { return map.value(key).toString(); };
    return {text(kName),      text(kAddress),     text(kCity),         text(kProvince), text(kLatitude),
            text(kLongitude), text(kContactName), text(kContactPhone), text(kPhone),    text(kNoticeHours),
            text(kNotes),     text(kLoginEmail),  text(kPassword)};
}

// Uses the same key constants as fromMap(), so a map made here reads back into equal fields. A new
// field needs its key in both.
QVariantMap ClientFormFields::toMap() const
{
    return {{kName, name},
            {kAddress, address},
            {kCity, city},
            {kProvince, province},
            {kLatitude, latitude},
            {kLongitude, longitude},
            {kContactName, contactName},
            {kContactPhone, contactPhone},
            {kPhone, phone},
            {kNoticeHours, noticeHours},
            {kNotes, notes},
            {kLoginEmail, loginEmail},
            {kPassword, password}};
}

// The pattern decides between the two kinds of unusable text: what is not a whole number falls
// back to the default, while a whole number that does not fit gives none. So "" and "2.5" give 24,
// " +48 " gives 48, and "3000000000" matches the pattern but fails toInt() and gives none.
std::optional<qint64> parseNoticeHours(const QString &text)
{
    // Static, so the pattern is built once and shared by later calls.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!wholeNumber.match(trimmed).hasMatch()) {
        return kDefaultNoticeHours;
    }
    bool ok = false;
    // The sign is the only non-digit left; a "+" is dropped for the conversion.
    const int hours = (trimmed.startsWith(QLatin1Char('+')) ? trimmed.mid(1) : trimmed).toInt(&ok);
    return ok ? std::optional<qint64>(hours) : std::nullopt;
}

QString coordinateText(std::optional<double> value)
{
    if (!value) {
        return {};
    }
    if (!std::isfinite(*value)) {
        // Only a foreign row can hold one; the field shows what a save would
        // drop rather than a text that looks like a number.
        return {};
    }
    // The 'f' format keeps small values out of exponent notation, and QString::number() writes a
    // point whatever the system's language. 41.9 gives "41.9"; 12.0 gives "12", which has no point
    // and becomes "12.0" below.
    QString text = QString::number(*value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

// The company code is read here and kept, so help text and save use the same one even if the
// provider changes while the dialog is open.
ClientFormViewModel::ClientFormViewModel(ProviderContainer &container, Localizer &localizer,
                                         std::optional<Client> existing, QObject *parent,
                                         std::shared_ptr<ClientRepository> repository)
    : QObject(parent), m_localizer(localizer), m_existing(std::move(existing)),
      m_repository(std::move(repository)), m_container(container),
      m_companyCode(container.read(currentCompanyCodeProvider))
{
    // Reads m_existing, not the parameter, whose content has been moved away. The starting
    // language is remembered beside the selection so that save() can tell whether the user changed
    // it; a client without a language starts at "", the automatic entry.
    if (m_existing) {
        m_qrCodeRequired = m_existing->qrCodeRequired;
        m_languageSelection = m_existing->language.value_or(QString());
        m_initialLanguage = m_languageSelection;
    }
    connect(&m_localizer, &Localizer::languageChanged, this, &ClientFormViewModel::textsChanged);
}

QString ClientFormViewModel::titleText() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    return editing() ? texts.clientFormEdit() : texts.clientFormNew();
}

QString ClientFormViewModel::portalAccessHelpText() const
{
    return m_localizer.catalogue().clientFormPortalAccessHelp(m_companyCode);
}

QString ClientFormViewModel::passwordHint() const
{
    return editing() ? m_localizer.catalogue().commonLeaveBlankToKeep() : QString();
}

// For a new client just the notice hours are filled in. For an existing one, absent optional
// values become empty texts, and trimmedOrNone() or noneIfEmpty() handles those on the way back in
// save().
ClientFormFields ClientFormViewModel::initialTexts() const
{
    if (!m_existing) {
        ClientFormFields fields;
        fields.noticeHours = QString::number(kDefaultNoticeHours);
        return fields;
    }
    const Client &client = *m_existing;
    ClientFormFields fields;
    fields.name = client.name;
    fields.address = client.address.value_or(QString());
    fields.city = client.city.value_or(QString());
    fields.province = client.province.value_or(QString());
    fields.latitude = coordinateText(client.latitude);
    fields.longitude = coordinateText(client.longitude);
    fields.contactName = client.contactName.value_or(QString());
    fields.contactPhone = client.contactPhone.value_or(QString());
    fields.phone = client.phone.value_or(QString());
    fields.noticeHours = QString::number(client.noticeHours);
    fields.notes = client.notes.value_or(QString());
    fields.loginEmail = client.loginEmail.value_or(QString());
    // The password field always starts empty.
    return fields;
}

void ClientFormViewModel::setQrCodeRequired(bool required)
{
    // Signals on a real change only, so a control that writes back the value it was just given
    // starts no further round.
    if (required != m_qrCodeRequired) {
        m_qrCodeRequired = required;
        emit qrCodeRequiredChanged();
    }
}

// The automatic entry takes position 0 and pushes each language one place down. languageIndex()
// and chooseLanguage() count on this offset and on the order of AppLanguage::values().
QStringList ClientFormViewModel::languageLabels() const
{
    QStringList labels{m_localizer.catalogue().clientFormLanguageAuto()};
    for (const AppLanguage language : AppLanguage::values()) {
        labels.append(language.nativeName());
    }
    return labels;
}

// The language at position i of values() is entry i + 1, so the first is entry 1. A stored code
// that byCode() does not know shows as entry 0, yet m_languageSelection keeps that code, and an
// untouched selection is therefore not written back.
int ClientFormViewModel::languageIndex() const
{
    const std::optional<AppLanguage> language = AppLanguage::byCode(m_languageSelection);
    if (!language) {
        return 0;
    }
    const auto &values = AppLanguage::values();
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == *language) {
            return int(i) + 1;
        }
    }
    return 0;
}

void ClientFormViewModel::chooseLanguage(int index)
{
    const auto &values = AppLanguage::values();
    // The upper bound is inclusive because the automatic entry makes the list one longer than
    // values(). With nine languages, 0 to 9 are valid, and 9 picks values[8].
    if (index < 0 || index > int(values.size())) {
        return;
    }
    const QString selection = index == 0 ? QString() : values[size_t(index - 1)].code();
    if (selection != m_languageSelection) {
        m_languageSelection = selection;
        emit languageChanged();
    }
}

void ClientFormViewModel::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit passwordHiddenChanged();
}

// All checks come before setSaving(true), so a refused save leaves the form as it was and writes
// nothing. Coordinates are not among the checks that can refuse: they go into the request as
// parsed, possibly as none.
void ClientFormViewModel::save(const ClientFormFields &fields)
{
    if (m_saving) {
        return;
    }
    std::shared_ptr<ClientRepository> repository =
        m_repository ? m_repository : m_container.read(clientRepositoryProvider);
    const std::optional<qint64> parsedNoticeHours = parseNoticeHours(fields.noticeHours);
    if (!parsedNoticeHours) {
        showAppSnackBar(m_localizer.catalogue().clientFormNoticeHoursOutOfRange());
        return;
    }
    const qint64 noticeHours = *parsedNoticeHours;
    const std::optional<double> latitude = parseLatitude(fields.latitude);
    const std::optional<double> longitude = parseLongitude(fields.longitude);
    const QString loginEmail = fields.loginEmail.trimmed();
    // Taken as typed, unlike the e-mail: blanks at its ends count as part of the password.
    const QString password = fields.password;

    if (!m_existing) {
        if (loginEmail.isEmpty() || password.isEmpty()) {
            showAppSnackBar(m_localizer.catalogue().clientFormCredentialsRequired());
            return;
        }
        ClientRepository::CreateRequest request;
        request.address = trimmedOrNone(fields.address);
        request.city = trimmedOrNone(fields.city);
        request.province = trimmedOrNone(fields.province);
        request.latitude = latitude;
        request.longitude = longitude;
        request.phone = trimmedOrNone(fields.phone);
        request.contactName = trimmedOrNone(fields.contactName);
        request.contactPhone = trimmedOrNone(fields.contactPhone);
        request.qrCodeRequired = m_qrCodeRequired;
        request.noticeHours = noticeHours;
        request.loginEmail = loginEmail;
        request.loginPassword = password;
        // Must come before the coroutines are made. A QCoro task starts running at once, and if
        // the write ended without waiting, finishSave() would run first and a later
        // setSaving(true) would leave the form saving for good.
        setSaving(true);
        UncaughtErrors::runDetached(runSave(
            this, createClient(this, std::move(repository), m_companyCode, fields.name.trimmed(),
                               trimmedOrNone(fields.notes), std::move(request), m_languageSelection)));
        return;
    }

    ClientRepository::UpdateRequest request;
    request.id = m_existing->id;
    request.name = fields.name.trimmed();
    request.address = trimmedOrNone(fields.address);
    request.city = trimmedOrNone(fields.city);
    request.province = trimmedOrNone(fields.province);
    request.latitude = latitude;
    request.longitude = longitude;
    request.phone = trimmedOrNone(fields.phone);
    request.contactName = trimmedOrNone(fields.contactName);
    request.contactPhone = trimmedOrNone(fields.contactPhone);
    request.notes = trimmedOrNone(fields.notes);
    request.qrCodeRequired = m_qrCodeRequired;
    request.noticeHours = noticeHours;
    // Empty keeps what is stored.
    request.loginEmail = noneIfEmpty(loginEmail);
    request.loginPassword = noneIfEmpty(password);
    // None means unchanged, while an empty string is a real choice. Going from "de" to the
    // automatic entry gives "" and is written; going from "de" to "it" and back gives none.
    const std::optional<QString> language =
        m_languageSelection != m_initialLanguage ? std::optional(m_languageSelection) : std::nullopt;
    setSaving(true);
    UncaughtErrors::runDetached(
        runSave(this, updateClient(this, std::move(repository), std::move(request), language)));
}

// The parameters are taken by value because they must live in the coroutine across its waits, when
// the form may be gone. The language needs the id that create() returns, so it can only be written
// second.
QCoro::Task<> ClientFormViewModel::createClient(QPointer<ClientFormViewModel> form,
                                                std::shared_ptr<ClientRepository> repository,
                                                QString companyCode, QString name,
                                                std::optional<QString> notes,
                                                ClientRepository::CreateRequest request, QString language)
{
    QCoro::Task<qint64> creating =
        repository->create(std::move(companyCode), std::move(name), std::move(notes), std::move(request));
    const qint64 id = co_await std::move(creating);
    // A form that is gone ends here, as every waiting action of a view.
    if (form && !language.isEmpty()) {
        QCoro::Task<void> choosing = repository->setLanguage(id, language);
        co_await std::move(choosing);
    }
}

QCoro::Task<> ClientFormViewModel::updateClient(QPointer<ClientFormViewModel> form,
                                                std::shared_ptr<ClientRepository> repository,
                                                ClientRepository::UpdateRequest request,
                                                std::optional<QString> language)
{
    // Copied before the request is moved into update(), since the language write still needs it.
    const qint64 id = request.id;
    QCoro::Task<void> updating = repository->update(std::move(request));
    co_await std::move(updating);
    if (form && language) {
        QCoro::Task<void> choosing = repository->setLanguage(id, *language);
        co_await std::move(choosing);
    }
}

// The failure is kept rather than thrown on directly, so the form is released from saving in both
// outcomes. Only then is it rethrown, for runDetached() to receive. The form is tested after the
// wait, since it can be destroyed meanwhile.
QCoro::Task<> ClientFormViewModel::runSave(QPointer<ClientFormViewModel> form, QCoro::Task<> writing)
{
    std::exception_ptr failure;
    try {
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (form) {
        form->finishSave(!failure);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void ClientFormViewModel::setSaving(bool saving)
{
    if (saving != m_saving) {
        m_saving = saving;
        emit savingChanged();
    }
}

void ClientFormViewModel::finishSave(bool done)
{
    // Cleared before closeRequested(), so whoever handles the closing finds the form no longer
    // saving. After a failure this is the whole effect, and the user can save again.
    setSaving(false);
    if (done) {
        emit closeRequested();
    }
}
