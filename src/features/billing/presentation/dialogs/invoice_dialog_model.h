// Backs the operator's invoice dialog of one company (InvoiceDialog, opened
// by showInvoiceDialog): the lines proposed from the company's waiting
// items, edited, excluded, added and dismissed; the issuer and customer with
// their completeness; the totals; the issue, which checks the invoice,
// records it with its XML and offers the file; and the invoices issued
// before, each downloadable again. The screen texts follow the user-interface
// language, the line texts are always Italian.
#pragma once

#include "core/billing/billing_item.h"
#include "core/billing/billing_settings.h"
#include "core/billing/company_billing_profile.h"
#include "core/billing/invoice_draft.h"
#include "core/billing/issued_invoice.h"
#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QDate>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppLocalizations;

class InvoiceDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showInvoiceDialog")

    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    // The user-interface locale (the date picker's).
    Q_PROPERTY(QString localeName READ localeName CONSTANT)
    // "loading", "failed" or "loaded".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    // {title, lines, complete} of the issuer and of the customer.
    Q_PROPERTY(QVariantMap issuerTile READ issuerTile NOTIFY changed)
    Q_PROPERTY(QVariantMap customerTile READ customerTile NOTIFY changed)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY numberChanged)
    // The invoice date in the user-interface language, and as ISO dates the
    // date and the range of the date picker.
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QString dateIso READ dateIso NOTIFY changed)
    Q_PROPERTY(QString firstDateIso READ firstDateIso NOTIFY changed)
    Q_PROPERTY(QString lastDateIso READ lastDateIso NOTIFY changed)
    // {key, fromItem, description, quantity, price, quantityLabel, included}.
    Q_PROPERTY(KeyedListModel *lines READ lines CONSTANT)
    Q_PROPERTY(QString taxableText READ taxableText NOTIFY changed)
    // Empty when no duty is due.
    Q_PROPERTY(QString stampText READ stampText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QStringList errors READ errors NOTIFY changed)
    // {id, rowText, detailText}, newest first.
    Q_PROPERTY(KeyedListModel *issued READ issued CONSTANT)
    Q_PROPERTY(bool issuing READ issuing NOTIFY changed)
    Q_PROPERTY(bool canIssue READ canIssue NOTIFY changed)

public:
    // One editable line: from a billing item (itemId) or added by hand.
    struct _Line {
        int key = 0;
        std::optional<QString> itemId;
        QString description;
        QString quantity = QStringLiteral("1");
        QString price;
        std::optional<QString> unit;
        std::optional<QDate> periodFrom;
        std::optional<QDate> periodTo;
        bool included = true;
    };
    // What _load reads.
    struct Loaded {
        BillingSettings settings;
        std::optional<CompanyBillingProfile> profile;
        QList<BillingItem> items;
        QList<IssuedInvoice> invoices;
    };

    // The container and the localizer must outlive the model; the dialogs it
    // opens (profile, settings) stand over `context`'s window. Loading
    // starts at once unless `load` is false (tests give the data).
    InvoiceDialogModel(ProviderContainer &container, Localizer &localizer, CompanyLicense company,
                       QPointer<QQuickItem> context, bool load = true, QObject *parent = nullptr);
    ~InvoiceDialogModel() override;

    QString titleText() const;
    QString localeName() const { return m_localizer.localeName(); }
    QString state() const;
    QString failureText() const { return m_failureText; }
    QVariantMap issuerTile() const;
    QVariantMap customerTile() const;
    QString number() const { return m_number; }
    void setNumber(const QString &number);
    QString dateText() const;
    QString dateIso() const { return m_date.toString(Qt::ISODate); }
    QString firstDateIso() const { return QDate(m_date.year() - 1, 1, 1).toString(Qt::ISODate); }
    QString lastDateIso() const { return QDate(m_date.year() + 1, 12, 31).toString(Qt::ISODate); }
    KeyedListModel *lines() const { return m_linesModel; }
    QString taxableText() const;
    QString stampText() const;
    QString totalText() const;
    QStringList errors() const { return m_errors; }
    KeyedListModel *issued() const { return m_issuedModel; }
    bool issuing() const { return m_issuing; }
    bool canIssue() const { return m_settings.has_value() && !m_issuing; }

    // The invoice as it stands; none while the settings are not loaded.
    std::optional<InvoiceDraft> _draft() const;
    // Takes what the load read: the lines from the items, the number for the
    // invoice date's year.
    void takeLoaded(Loaded loaded);
    const QList<_Line> &lineList() const { return m_lines; }
    QDate invoiceDate() const { return m_date; }
    // Whether an invoice was issued (the dialog's result).
    bool issuedInvoice() const { return m_issuedInvoice; }

    Q_INVOKABLE void setLineDescription(int key, const QString &text);
    Q_INVOKABLE void setLineQuantity(int key, const QString &text);
    Q_INVOKABLE void setLinePrice(int key, const QString &text);
    Q_INVOKABLE void setLineIncluded(int key, bool included);
    // An empty line: quantity 1, no price, included.
    Q_INVOKABLE void addLine();
    // A line added by hand goes.
    Q_INVOKABLE void removeLine(int key);
    // After the confirmation's yes: the item is dismissed with the note and
    // its line goes.
    Q_INVOKABLE void dismiss(int key, const QString &note);
    Q_INVOKABLE void download(const QString &invoiceId);
    // A date chosen in the picker (ISO); a new year resets the number.
    Q_INVOKABLE void pickDate(const QString &iso);
    Q_INVOKABLE void editProfile();
    Q_INVOKABLE void editSettings();
    Q_INVOKABLE void issue();
    // The dialog has closed: nothing that still runs touches it.
    Q_INVOKABLE void dialogClosed() { m_open = false; }

signals:
    void changed();
    void numberChanged();
    // The dialog is to close after an issue.
    void closeRequested();

private:
    static QCoro::Task<> _load(QPointer<InvoiceDialogModel> self);
    static QCoro::Task<> _issue(QPointer<InvoiceDialogModel> self);
    static QCoro::Task<> _dismiss(QPointer<InvoiceDialogModel> self, int key, QString note);
    static QCoro::Task<> _download(QPointer<InvoiceDialogModel> self, QString invoiceId);
    static QCoro::Task<> _editProfile(QPointer<InvoiceDialogModel> self);
    static QCoro::Task<> _editSettings(QPointer<InvoiceDialogModel> self);

    const AppLocalizations &texts() const { return m_localizer.catalogue(); }
    _Line *lineOf(int key);
    // Every change: the line rows, the totals, the tiles.
    void rebuild();
    void showError(const QString &text);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    CompanyLicense m_company;
    QPointer<QQuickItem> m_context;
    bool m_loading = false;
    QString m_failureText;
    std::optional<BillingSettings> m_settings;
    std::optional<CompanyBillingProfile> m_profile;
    QList<IssuedInvoice> m_invoices;
    QList<_Line> m_lines;
    int m_nextKey = 1;
    QString m_number;
    QDate m_date;
    std::unique_ptr<AppLocalizations> m_italian;
    bool m_issuing = false;
    bool m_issuedInvoice = false;
    bool m_open = true;
    QStringList m_errors;
    KeyedListModel *m_linesModel;
    KeyedListModel *m_issuedModel;
};

// Shows the invoice dialog of the company over `context`'s window; true
// after an invoice was issued, none when it was closed otherwise.
QCoro::Task<std::optional<bool>> showInvoiceDialog(QQuickItem *context, ProviderContainer &container,
                                                   Localizer &localizer, CompanyLicense company);
