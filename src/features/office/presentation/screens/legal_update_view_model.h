// Backs the legal-update gate (LegalUpdateScreen), which the office shell
// shows in place of its sections while documents wait for acceptance: the
// rows of the documents (name by code, "version of <date>" when the version
// is a date), whether the clauses' approval is asked (a "terms" document is
// listed), the approval, busy, and the acceptance, after which the pending
// list is asked again.
#pragma once

#include "core/legal/legal_document.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class LegalUpdateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

    // One map per document, in the order received: "code", "title",
    // "subtitle" ("" when the version is no date).
    Q_PROPERTY(QVariantList documents READ documents NOTIFY textsChanged)
    Q_PROPERTY(bool showsClauses READ showsClauses CONSTANT)
    Q_PROPERTY(bool clausesApproved READ clausesApproved WRITE setClausesApproved NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool canAccept READ canAccept NOTIFY stateChanged)
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)

public:
    // The container and the localizer must outlive the view model.
    LegalUpdateViewModel(ProviderContainer &container, Localizer &localizer, QList<LegalDocument> documents,
                         QObject *parent = nullptr);

    QVariantList documents() const;
    bool showsClauses() const;
    bool clausesApproved() const { return m_clausesApproved; }
    void setClausesApproved(bool approved);
    bool busy() const { return m_busy; }
    bool canAccept() const { return !m_busy && (!showsClauses() || m_clausesApproved); }
    LocalizedTexts *tr() const { return m_localizer.tr(); }

    // A row's tap: the document in the browser, in the effective language.
    Q_INVOKABLE void open(int index);
    // Records the acceptance of every listed document; does nothing unless
    // canAccept.
    Q_INVOKABLE void accept();

    // The name of a document by its code; any other code is shown as itself.
    static QString nameOf(const AppLocalizations &texts, const QString &code);

signals:
    void textsChanged();
    void stateChanged();

private:
    void setBusy(bool busy);
    static QCoro::Task<> acceptTask(QPointer<LegalUpdateViewModel> screen, ProviderContainer &container,
                                    QStringList codes, bool clauses, QString failedText);
    static QCoro::Task<> openTask(QUrl address, QString failedText);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QList<LegalDocument> m_documents;
    bool m_clausesApproved = false;
    bool m_busy = false;
};
