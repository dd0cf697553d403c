// Backs the company deletion card (CompanyDeletionCard) and its confirmation
// (ConfirmDeletionDialog). The card follows the signed-in company's registry
// row: while no deletion is scheduled it offers the request, which asks for
// the company code first; while one is scheduled it shows the stored date
// and offers the cancellation. Either action calls its stored procedure on
// the backend, then pulls the company row again (refreshLicense), which
// switches the card, the read-only state and its banner; the success text
// follows as a snack bar. A failure of either step prints
// "[Cancellazione] <procedure> non riuscita: <error>" and shows
// deletionFailed; the row, and so the card, stay as they were.
#pragma once

#include "company_card.h"

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_property.h"

#include <QDateTime>

#include <functional>
#include <optional>

// Whether the typed text confirms the deletion of the company with that
// code: equal once trimmed, whatever the case.
bool deletionCodeConfirms(const QString &typed, const QString &companyCode);

class ConfirmDeletionDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the deletion card")
    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    Q_PROPERTY(QString bodyText READ bodyText CONSTANT)
    Q_PROPERTY(QString typed READ typed WRITE setTyped NOTIFY typedChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY typedChanged)

public:
    ConfirmDeletionDialogModel(const AppLocalizations &texts, CompanyLicense row, QObject *parent = nullptr);

    QString titleText() const { return m_title; }
    QString bodyText() const { return m_body; }
    QString typed() const { return m_typed; }
    void setTyped(const QString &text);
    bool canConfirm() const { return deletionCodeConfirms(m_typed, m_companyCode); }
    // The dialog has closed: the model goes.
    Q_INVOKABLE void dispose() { deleteLater(); }

signals:
    void typedChanged();

private:
    QString m_title;
    QString m_body;
    QString m_companyCode;
    QString m_typed;
};

class CompanyDeletionCardViewModel : public CompanyCard {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")
    // False while the device has no row of the company (the page shows no card).
    Q_PROPERTY(bool hasRow READ hasRow NOTIFY rowChanged)
    Q_PROPERTY(bool scheduled READ scheduled NOTIFY rowChanged)
    // deletionScheduled with the stored date; empty while none is scheduled.
    Q_PROPERTY(QString scheduledText READ scheduledText NOTIFY rowChanged)

public:
    static inline const QString kRequestProcedure = QStringLiteral("vantoro_request_company_deletion");
    static inline const QString kCancelProcedure = QStringLiteral("vantoro_cancel_company_deletion");

    CompanyDeletionCardViewModel(ProviderContainer &container, Localizer &localizer,
                                 QObject *parent = nullptr);

    bool hasRow() const { return row().has_value(); }
    bool scheduled() const;
    QString scheduledText() const;
    std::optional<CompanyLicense> row() const;

    // The request button: asks for the confirmation (confirmationRequested);
    // nothing while busy or scheduled.
    Q_INVOKABLE void request();
    // The confirmation answered yes: the request runs.
    Q_INVOKABLE void confirmRequest();
    // The cancel button: the cancellation runs; nothing while busy or when
    // no deletion is scheduled.
    Q_INVOKABLE void cancelDeletion();

signals:
    void rowChanged();
    // Open the confirmation over this dialog model; it belongs to the card
    // and goes with the dialog (dispose it through deleteLater).
    void confirmationRequested(ConfirmDeletionDialogModel *dialog);

private:
    // Calls the procedure, refreshes the company row and reports.
    void _run(const QString &procedureName, std::function<QString(const AppLocalizations &)> message);

    ProviderProperty *m_row;
};
