// The client import wizard's state and steps.
#include "features/office/presentation/widgets/client_import_wizard_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/labels.h"
#include "core/providers/settled_value.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/providers/office_providers.h"
#include "l10n/generated/app_localizations.h"
#include "platform/file_picker.h"

#include <QFileInfo>
#include <QSet>
#include <QtDebug>

namespace {

// Leads an import from picking a file through mapping its columns and reviewing the drafts to a
// summary. Each public action first checks the step and the busy flag; the slow ones then set busy
// and start a static coroutine, which fills in the results, moves the step and clears busy at its
// end. The coroutines hold the wizard by QPointer and test it after waiting, as it may be closed
// meanwhile. Rows and their created marks live in the drafts model, so a failed import can be
// taken up again from the review step.
const QString kSeparator = QStringLiteral(" · ");

// Views use this number as a position in fieldLabels(), and setColumnField() turns a position back
// into a field. Both hold only while the enumerators count from 0 in the order of enumValues().
int fieldIndex(ClientImportField field)
{
    return int(field);
}

} // namespace

ClientImportWizardViewModel::ClientImportWizardViewModel(ProviderContainer &container, Localizer &localizer,
                                                         QObject *parent,
                                                         std::shared_ptr<ClientRepository> repository)
    : QObject(parent), m_container(container), m_localizer(localizer), m_repository(std::move(repository)),
      m_drafts(new ClientImportDraftsModel(localizer, this))
{
    // Texts are built from the current catalogue whenever they are read, so after a language
    // change it is enough to announce them. The drafts model listens to the localizer itself.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit errorTextChanged();
        emit columnsChanged();
        emit countsChanged();
        emit importErrorChanged();
        emit summaryChanged();
    });
    connect(m_drafts, &ClientImportDraftsModel::countsChanged, this,
            &ClientImportWizardViewModel::countsChanged);
}

QString ClientImportWizardViewModel::errorText() const
{
    // What is stored is a function that builds the text, not the text, so an error already on show
    // follows a language change. No function means no error.
    return m_errorText ? m_errorText(m_localizer.catalogue()) : QString();
}

QStringList ClientImportWizardViewModel::columnTitles() const
{
    QStringList titles;
    for (qsizetype i = 0; i < m_table.headers.size(); ++i) {
        // Columns are counted from 0 but named from 1: an empty header at index 2 is shown as
        // untitled column 3.
        titles.append(m_table.headers[i].isEmpty() ? m_localizer.catalogue().importUntitledColumn(int(i + 1))
                                                   : m_table.headers[i]);
    }
    return titles;
}

QVariantList ClientImportWizardViewModel::columnFields() const
{
    QVariantList fields;
    for (qsizetype i = 0; i < m_table.headers.size(); ++i) {
        const auto found = m_mapping.find(int(i));
        // A column without an entry in the mapping counts as ignored, so the list has one value
        // per header.
        fields.append(fieldIndex(found == m_mapping.end() ? ClientImportField::ignore : found->second));
    }
    return fields;
}

QStringList ClientImportWizardViewModel::fieldLabels() const
{
    QStringList labels;
    for (const ClientImportField field : enumValues<ClientImportField>()) {
        labels.append(importFieldLabel(m_localizer.catalogue(), field));
    }
    return labels;
}

// Guards the way out of the mapping step: confirmMapping() does nothing until some column supplies
// the name.
bool ClientImportWizardViewModel::hasNameMapped() const
{
    return std::any_of(m_mapping.cbegin(), m_mapping.cend(),
                       [](const auto &entry) { return entry.second == ClientImportField::name; });
}

QString ClientImportWizardViewModel::reviewSummaryText() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    QString text = texts.importReviewSummary(m_drafts->selectedCount(), m_drafts->rowCount());
    // The two extra parts appear only above zero. They can overlap with the first: a selected
    // duplicate counts among the selected and the duplicates.
    if (const int invalid = m_drafts->missingNameCount(); invalid > 0) {
        text += kSeparator + texts.importReviewInvalid(invalid);
    }
    if (const int duplicates = m_drafts->duplicateCount(); duplicates > 0) {
        text += kSeparator + texts.importReviewDuplicates(duplicates);
    }
    return text;
}

QString ClientImportWizardViewModel::confirmText() const
{
    return m_localizer.catalogue().importConfirm(m_drafts->selectedCount());
}

bool ClientImportWizardViewModel::canImport() const
{
    // Depends on the busy flag as well as the selection, which is why setBusy() also emits
    // countsChanged().
    return !m_busy && m_drafts->selectedCount() > 0;
}

QString ClientImportWizardViewModel::importErrorText() const
{
    if (!m_importError) {
        return QString();
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    return describeErrorWithDetail(texts, m_importError);
}

QString ClientImportWizardViewModel::importedText() const
{
    return m_localizer.catalogue().importImportedCount(m_importedCount);
}

QString ClientImportWizardViewModel::excludedText() const
{
    return m_invalidCount > 0 ? m_localizer.catalogue().importExcludedInvalid(m_invalidCount) : QString();
}

QString ClientImportWizardViewModel::skippedText() const
{
    return m_skippedCount > 0 ? m_localizer.catalogue().importSkippedDuplicates(m_skippedCount) : QString();
}

void ClientImportWizardViewModel::pickFile()
{
    if (m_busy || m_step != Step::PickFile) {
        return;
    }
    // Busy is set before the coroutine is made, because that starts at once and clears the flag
    // when it ends.
    setBusy(true);
    setErrorText({});
    UncaughtErrors::runDetached(runPick(this));
}

void ClientImportWizardViewModel::setColumnField(int column, int index)
{
    const auto fields = enumValues<ClientImportField>();
    if (m_step != Step::Mapping || column < 0 || column >= m_table.headers.size() || index < 0 ||
        index >= int(fields.size())) {
        return;
    }
    // Works on a copy so that choosing the field a column already has leaves the mapping alone and
    // sends no signal.
    ClientImportMapping mapping = m_mapping;
    mapping[column] = fields[index];
    if (mapping != m_mapping) {
        m_mapping = std::move(mapping);
        emit mappingChanged();
    }
}

void ClientImportWizardViewModel::backToPickFile()
{
    if (m_step == Step::Mapping && !m_busy) {
        // The table and its mapping stay in place; runPick() replaces them once another file has
        // been read with success.
        setStep(Step::PickFile);
    }
}

void ClientImportWizardViewModel::confirmMapping()
{
    if (m_step != Step::Mapping || m_busy || !hasNameMapped()) {
        return;
    }
    setBusy(true);
    UncaughtErrors::runDetached(runConfirmMapping(this, m_container));
}

void ClientImportWizardViewModel::setDraftSelected(int row, bool selected)
{
    if (m_step == Step::Review && !m_busy) {
        m_drafts->setSelected(row, selected);
    }
}

void ClientImportWizardViewModel::backToMapping()
{
    if (m_step == Step::Review && !m_busy) {
        // The failure belongs to the review being left, so it must not greet the user on return.
        setImportError(nullptr);
        setStep(Step::Mapping);
    }
}

// canImport() includes the busy test, so a second confirmation during a run is ignored. The drafts
// and their created marks are handed over as copies; the import then works on a fixed list even if
// the wizard goes away.
void ClientImportWizardViewModel::confirmImport()
{
    if (m_step != Step::Review || !canImport()) {
        return;
    }
    setBusy(true);
    setImportError(nullptr);
    std::shared_ptr<ClientRepository> repository =
        m_repository ? m_repository : m_container.read(clientRepositoryProvider);
    QList<bool> imported;
    // Gives one mark per draft in row order, which lets runImport() index both lists with the same
    // i.
    for (qsizetype i = 0; i < m_drafts->rowCount(); ++i) {
        imported.append(m_drafts->isImported(i));
    }
    UncaughtErrors::runDetached(runImport(this, std::move(repository),
                                          m_container.read(currentCompanyCodeProvider), m_drafts->drafts(),
                                          std::move(imported)));
}

// The wizard is used without a test up to the first wait, since the coroutine starts inside
// pickFile(). Failures of picking and of parsing end in the same variable and are turned into a
// message in one place.
QCoro::Task<> ClientImportWizardViewModel::runPick(QPointer<ClientImportWizardViewModel> self)
{
    FilePickRequest request;
    request.title = self->m_localizer.catalogue().importChooseFile();
    request.extensions = {QStringLiteral("csv"), QStringLiteral("xlsx")};
    request.maxBytes = kMaxImportFileBytes;

    std::optional<PickedFile> picked;
    std::exception_ptr error;
    try {
        QCoro::Task<std::optional<PickedFile>> picking = FilePicker::instance().pickFile(std::move(request));
        picked = co_await std::move(picking);
    } catch (...) {
        error = std::current_exception();
    }
    ClientImportTable table;
    // A cancelled dialog gives neither file nor error. It passes by this block and the branches
    // below, so the wizard just stops being busy and stays on its step.
    if (!error && picked && self) {
        try {
            QCoro::Task<ClientImportTable> parsing =
                parseImportFile(std::move(picked->bytes), QFileInfo(picked->path).fileName());
            table = co_await std::move(parsing);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (!self) {
        co_return;
    }
    if (error) {
        // Errors come first, because after one the table is empty too and would wrongly be
        // reported as a file without rows.
        self->setErrorText(readFailureText(error));
    } else if (picked && table.headers.isEmpty()) {
        self->setErrorText([](const AppLocalizations &texts) { return texts.importNoRows(); });
    } else if (picked) {
        // The mapping is guessed before the table is moved away. Both signals wait until both
        // members are set, so a listener never sees new columns with the old mapping.
        self->m_mapping = guessMapping(table.headers);
        self->m_table = std::move(table);
        emit self->columnsChanged();
        emit self->mappingChanged();
        self->setStep(Step::Mapping);
    }
    self->setBusy(false);
}

ClientImportWizardViewModel::TextBuilder
ClientImportWizardViewModel::readFailureText(std::exception_ptr error)
{
    try {
        // Throwing the stored exception again is the way to find its type. A parse failure outside
        // the three cases leaves the switch and gets the general text at the end, as does any
        // other exception.
        std::rethrow_exception(error);
    } catch (const ClientImportParseException &e) {
        // Copied into the functions below, which run later, long after this handler has ended.
        const QString detail = e.detail();
        switch (e.failure()) {
        case ClientImportParseFailure::unsupportedFormat:
            return [detail](const AppLocalizations &texts) { return texts.importUnsupportedFormat(detail); };
        case ClientImportParseFailure::corruptXlsx:
            return [detail](const AppLocalizations &texts) { return texts.importCorruptXlsx(detail); };
        case ClientImportParseFailure::noSheet:
            return [](const AppLocalizations &texts) { return texts.importNoSheet(); };
        }
    } catch (...) {
    }
    return [error](const AppLocalizations &texts) {
        return texts.importReadFailed(describeError(texts, error));
    };
}

// The mapping and table are read after the wait, from the wizard itself. If the client list cannot
// be had, the review still opens, with an empty set of known names.
QCoro::Task<> ClientImportWizardViewModel::runConfirmMapping(QPointer<ClientImportWizardViewModel> self,
                                                             ProviderContainer &container)
{
    const AsyncValue<QList<Client>> clients = co_await settledValue(container, clientsProvider, self.data());
    if (!self) {
        co_return;
    }
    QSet<QString> existingNames;
    if (clients.hasValue()) {
        for (const Client &client : clients.value()) {
            // Lower case makes names that differ only in capitals one entry: "Rossi" and "ROSSI"
            // both become "rossi".
            existingNames.insert(client.name.toLower());
        }
    }
    self->setImportError(nullptr);
    // Fills the model before the step changes, so the review opens on the new rows. This also
    // drops the created marks of an earlier review.
    self->m_drafts->setDrafts(buildDrafts(std::move(existingNames), self->m_mapping, self->m_table.rows));
    self->setStep(Step::Review);
    self->setBusy(false);
}

// Creates clients one after another and stops at the first failure. If row 3 of 5 fails, rows 1
// and 2 stay marked as created, and the next confirmation passes over them and begins with row 3.
// The two counters start from 0 in each run, and only a run that reaches the end delivers them, so
// they cover the whole list once.
QCoro::Task<> ClientImportWizardViewModel::runImport(QPointer<ClientImportWizardViewModel> self,
                                                     std::shared_ptr<ClientRepository> repository,
                                                     QString companyCode, QList<ImportedClientDraft> drafts,
                                                     QList<bool> imported)
{
    int invalid = 0;
    int skipped = 0;
    std::exception_ptr failure;
    for (qsizetype i = 0; i < drafts.size() && !failure; ++i) {
        const ImportedClientDraft &draft = drafts[i];
        // Comes first because the name is read without a test further down.
        if (draft.missingName) {
            ++invalid;
            continue;
        }
        // Comes before the selection test: a created row keeps its selected flag and would
        // otherwise be created twice.
        if (imported[i]) {
            continue;
        }
        if (!draft.selected) {
            ++skipped;
            continue;
        }
        // Request fields not set here, the login among them, keep the defaults of CreateRequest.
        ClientRepository::CreateRequest request;
        request.address = draft.address;
        request.city = draft.city;
        request.province = draft.province;
        request.latitude = draft.latitude;
        request.longitude = draft.longitude;
        request.phone = draft.phone;
        request.contactName = draft.contactName;
        request.contactPhone = draft.contactPhone;
        try {
            QCoro::Task<qint64> creating = repository->create(companyCode, *draft.name, draft.notes, request);
            co_await std::move(creating);
        } catch (...) {
            failure = std::current_exception();
        }
        // The log names the file's row and is written even when the wizard has gone. A closed
        // wizard does not end the loop: the remaining rows are still created, just not marked.
        if (failure) {
            qWarning().noquote() << QStringLiteral("[Ufficio] importazione clienti fermata alla riga %1: %2")
                                        .arg(draft.rowNumber)
                                        .arg(UncaughtErrors::describe(failure));
        } else if (self) {
            self->m_drafts->markImported(i);
        }
    }
    if (!self) {
        co_return;
    }
    // The step stays at the review, where the error is shown and the rest can be confirmed again.
    // The failure is not rethrown, so it does not reach the uncaught-error hook.
    if (failure) {
        self->setImportError(failure);
        self->setBusy(false);
        co_return;
    }
    self->finishImport(invalid, skipped);
}

void ClientImportWizardViewModel::finishImport(int invalid, int skipped)
{
    // Taken from the model rather than from the last run, so it includes earlier ones: 2 clients
    // before a failure and 3 after it are reported as 5. The numbers are set before the step
    // changes, so the summary opens complete.
    m_importedCount = m_drafts->importedCount();
    m_invalidCount = invalid;
    m_skippedCount = skipped;
    emit summaryChanged();
    setStep(Step::Summary);
    setBusy(false);
}

void ClientImportWizardViewModel::setStep(Step step)
{
    if (m_step != step) {
        m_step = step;
        emit stepChanged();
    }
}

void ClientImportWizardViewModel::setBusy(bool busy)
{
    if (m_busy != busy) {
        m_busy = busy;
        emit busyChanged();
        emit countsChanged();
    }
}

void ClientImportWizardViewModel::setErrorText(TextBuilder builder)
{
    m_errorText = std::move(builder);
    // Signals on each call, even when an empty text replaces an empty one.
    emit errorTextChanged();
}

void ClientImportWizardViewModel::setImportError(std::exception_ptr error)
{
    // Two exception pointers are equal only when both are null or hold the same exception object,
    // so a second failure with the same message still counts as new.
    if (m_importError != error) {
        m_importError = error;
        emit importErrorChanged();
    }
}
