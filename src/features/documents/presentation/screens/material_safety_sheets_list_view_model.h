// Backs MaterialSafetySheetsList (the client portal's tab and the
// technician's safety section): the sheets of the signed-in user's company,
// newest first, each opened by a tap. OfficeMaterialSafetySheetsViewModel
// adds upload and deletion.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DocumentOpening;

class MaterialSafetySheetsListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that shows the sheets")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // sdsNoneAvailable here, sdsNoneUploaded on the office's screen.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // {id, title, fileName, subtitle ("<file name> · <date>"), icon, opening}.
    Q_PROPERTY(KeyedListModel *sheets READ sheets CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    MaterialSafetySheetsListViewModel(ProviderContainer &container, Localizer &localizer,
                                      QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString state() const;
    QString errorText() const { return m_sheets->error(); }
    virtual QString emptyText() const;
    KeyedListModel *sheets() const { return m_rows; }

    // Opens the sheet (cached file, else the stored copy downloaded first);
    // a tap while it is opening does nothing.
    // `view`: an item of the calling view, over whose window a PDF the
    // system cannot open is shown by the program itself.
    Q_INVOKABLE void open(qint64 id, QQuickItem *view);

signals:
    void changed();

protected:
    std::optional<CompanyMaterialSafetySheet> find(qint64 id) const;

    ProviderContainer &m_container;
    Localizer &m_localizer;

private:
    void refresh();

    ProviderProperty *m_sheets;
    DocumentOpening *m_opening;
    KeyedListModel *m_rows =
        new KeyedListModel({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("fileName"),
                            QStringLiteral("subtitle"), QStringLiteral("icon"), QStringLiteral("opening")},
                           QStringLiteral("id"), this);
};
