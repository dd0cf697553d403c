// Backs the client import wizard (ClientImportWizard.qml) through its four
// steps: pick a CSV or XLSX file (FilePicker, at most kMaxImportFileBytes),
// map its columns to client fields, review the rows with possible
// duplicates marked, and see the summary. Every decision is here; the QML
// lays the steps out and forwards taps.
//
// Beyond the first description of the wizard:
// - the names of existing clients are those of clientsProvider's first
//   settled value, not an empty set while it still loads;
// - a failing create ends the import without locking the wizard: busy is
//   cleared, importErrorText shows the error (commonErrorWithDetail), and
//   the rows created before are marked imported and cannot be selected
//   again, so a second confirmation creates only the rest; the summary
//   counts every row created.
#pragma once

#include "core/company_lists/client_repository.h"
#include "core/providers/provider_container.h"
#include "features/office/data/import/client_import_file.h"
#include "features/office/presentation/widgets/client_import_drafts_model.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>

class ClientImportWizardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showClientImportWizard")

public:
    enum class Step { PickFile, Mapping, Review, Summary };
    Q_ENUM(Step)

private:
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    // A file is being read or the import runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The pick step's message in red; empty without one.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

    // Mapping: one title per column (its header, or importUntitledColumn),
    // the field index of each column (ClientImportField's order), the
    // drop-down's labels in that order, and whether a name column exists.
    Q_PROPERTY(QStringList columnTitles READ columnTitles NOTIFY columnsChanged)
    Q_PROPERTY(QVariantList columnFields READ columnFields NOTIFY mappingChanged)
    Q_PROPERTY(QStringList fieldLabels READ fieldLabels NOTIFY textsChanged)
    Q_PROPERTY(bool hasNameMapped READ hasNameMapped NOTIFY mappingChanged)

    // Review: the rows, the band's line, the import button's text and state,
    // and the failure of the last import (empty without one).
    Q_PROPERTY(ClientImportDraftsModel *drafts READ drafts CONSTANT)
    Q_PROPERTY(QString reviewSummaryText READ reviewSummaryText NOTIFY countsChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY countsChanged)
    Q_PROPERTY(bool canImport READ canImport NOTIFY countsChanged)
    Q_PROPERTY(QString importErrorText READ importErrorText NOTIFY importErrorChanged)

    // Summary: importImportedCount; importExcludedInvalid and
    // importSkippedDuplicates, each empty when its count is 0.
    Q_PROPERTY(QString importedText READ importedText NOTIFY summaryChanged)
    Q_PROPERTY(QString excludedText READ excludedText NOTIFY summaryChanged)
    Q_PROPERTY(QString skippedText READ skippedText NOTIFY summaryChanged)

public:
    // Writes through clientRepositoryProvider's repository, or the one given.
    // The container and the localizer must outlive the view model.
    ClientImportWizardViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr,
                                std::shared_ptr<ClientRepository> repository = {});

    Step step() const { return m_step; }
    bool busy() const { return m_busy; }
    QString errorText() const;

    QStringList columnTitles() const;
    QVariantList columnFields() const;
    QStringList fieldLabels() const;
    bool hasNameMapped() const;
    const ClientImportMapping &mapping() const { return m_mapping; }
    const ClientImportTable &table() const { return m_table; }

    ClientImportDraftsModel *drafts() const { return m_drafts; }
    QString reviewSummaryText() const;
    QString confirmText() const;
    bool canImport() const;
    QString importErrorText() const;

    QString importedText() const;
    QString excludedText() const;
    QString skippedText() const;
    int importedCount() const { return m_importedCount; }
    int invalidCount() const { return m_invalidCount; }
    int skippedCount() const { return m_skippedCount; }

    // Pick step: offers csv and xlsx files; ignored while busy.
    Q_INVOKABLE void pickFile();
    // Mapping step.
    Q_INVOKABLE void setColumnField(int column, int fieldIndex);
    Q_INVOKABLE void backToPickFile();
    // Builds the drafts (after the client list has settled) and shows them.
    Q_INVOKABLE void confirmMapping();
    // Review step.
    Q_INVOKABLE void setDraftSelected(int row, bool selected);
    Q_INVOKABLE void backToMapping();
    // Creates the selected rows one after another; ignored while busy or
    // with nothing selected.
    Q_INVOKABLE void confirmImport();

signals:
    void stepChanged();
    void busyChanged();
    void errorTextChanged();
    void columnsChanged();
    void mappingChanged();
    void textsChanged();
    void countsChanged();
    void importErrorChanged();
    void summaryChanged();

private:
    using TextBuilder = std::function<QString(const AppLocalizations &)>;

    static QCoro::Task<> runPick(QPointer<ClientImportWizardViewModel> self);
    static QCoro::Task<> runConfirmMapping(QPointer<ClientImportWizardViewModel> self,
                                           ProviderContainer &container);
    static QCoro::Task<> runImport(QPointer<ClientImportWizardViewModel> self,
                                   std::shared_ptr<ClientRepository> repository, QString companyCode,
                                   QList<ImportedClientDraft> drafts, QList<bool> imported);
    // The pick step's message for a reading failure.
    static TextBuilder readFailureText(std::exception_ptr error);
    void setStep(Step step);
    void setBusy(bool busy);
    void setErrorText(TextBuilder builder);
    void setImportError(std::exception_ptr error);
    void finishImport(int invalid, int skipped);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::shared_ptr<ClientRepository> m_repository;
    Step m_step = Step::PickFile;
    bool m_busy = false;
    TextBuilder m_errorText;
    ClientImportTable m_table;
    ClientImportMapping m_mapping;
    ClientImportDraftsModel *m_drafts;
    std::exception_ptr m_importError;
    int m_importedCount = 0;
    int m_invalidCount = 0;
    int m_skippedCount = 0;
};
