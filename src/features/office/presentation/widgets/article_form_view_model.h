// Backs the article form dialog (showArticleFormDialog): the texts of the
// fields, the category and target-activity drop-downs, the photo picked for
// the article, the registration label of the company's scheme, and the save.
//
// Opening: the categories and the scheme are read once, without following
// them; a new article starts with empty texts, the unit "pz", the threshold
// "500.0", the first category (articleFormOtherCategory when the company has
// none), no activity and no photo; an edited one with its own values (the
// numbers as numberFieldText writes them) and no photo, its code fixed.
//
// Save: the dose reads as a finite decimal (a comma allowed) or 0, the
// threshold likewise or 500; the unit trimmed or "pz"; code, name,
// registration number and active ingredient trimmed (empty allowed). A new
// article goes to ArticleRepository::create with the current company code,
// an edited one to update (code and company unchanged; without a picked
// photo the stored one stays). The dialog closes after the write. A code the
// company already uses keeps it open with articleFormCodeInUse; a photo that
// could not be stored after the article was written closes it with
// articleFormPhotoNotSaved; any other failure keeps it open and reaches the
// uncaught-error hook.
//
// Photo: the platform's file picker for one image file within the image
// limit of the program (kMaxImageBytes): a larger file is refused before it
// is read, like an unreadable one, and that error reaches the
// uncaught-error hook; a cancel keeps the photo as it was. The extension is
// the name's part after its last point, lower-cased, "jpg" without one; the
// repository stores every photo as JPEG whatever it is.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/i18n/label_enums.h"
#include "core/providers/provider_container.h"
#include "features/office/presentation/widgets/master_data_form.h"
#include "l10n/localizer.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A photo picked in the dialog and not yet stored.
struct PickedArticlePhoto {
    QByteArray bytes;
    // Lower case, without the point.
    QString extension;
    QString fileName;
    // Where the picked file lies (empty when the picker did not say).
    QString path;
};

// The extension of a picked file's name: after its last point, lower-cased;
// "jpg" when the name has none.
QString pickedPhotoExtension(const QString &fileName);

// The category drop-down's entries: the current category first, then each
// name of the list not yet shown, in list order.
QStringList articleCategoryChoices(const QString &current, const QList<ArticleCategoryRow> &categories);

class ArticleFormViewModel : public MasterDataForm {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showArticleFormDialog")

    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString registrationNumber READ registrationNumber WRITE setRegistrationNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString activeIngredient READ activeIngredient WRITE setActiveIngredient NOTIFY fieldsChanged)
    Q_PROPERTY(QString dose READ dose WRITE setDose NOTIFY fieldsChanged)
    Q_PROPERTY(QString unit READ unit WRITE setUnit NOTIFY fieldsChanged)
    Q_PROPERTY(QString threshold READ threshold WRITE setThreshold NOTIFY fieldsChanged)
    // productAuthorizationLabel (long form) of the company's scheme.
    Q_PROPERTY(QString registrationLabel READ registrationLabel NOTIFY textsChanged)
    Q_PROPERTY(QStringList categoryEntries READ categoryEntries NOTIFY categoryChanged)
    // The chosen category is always the first entry.
    Q_PROPERTY(QString category READ category NOTIFY categoryChanged)
    // articleFormNoActivity, then the ten activities' labels in their order.
    Q_PROPERTY(QStringList activityEntries READ activityEntries NOTIFY textsChanged)
    Q_PROPERTY(int activityIndex READ activityIndex NOTIFY activityChanged)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY photoChanged)
    // The picked file as the tile shows it (empty without a photo or a path).
    Q_PROPERTY(QUrl photoUrl READ photoUrl NOTIFY photoChanged)
    // articleFormFileSelected(file name), empty without a photo.
    Q_PROPERTY(QString fileSelectedText READ fileSelectedText NOTIFY photoChanged)
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)

public:
    // Reads the categories and the scheme now. The container and the
    // localizer must outlive the view model.
    ArticleFormViewModel(ProviderContainer &container, Localizer &localizer,
                         std::optional<ArticleCatalogItem> existing, QObject *parent = nullptr);

    bool editing() const { return m_existing.has_value(); }
    QString titleText() const;
    QString code() const { return m_code; }
    void setCode(const QString &text);
    QString name() const { return m_name; }
    void setName(const QString &text);
    QString registrationNumber() const { return m_registrationNumber; }
    void setRegistrationNumber(const QString &text);
    QString activeIngredient() const { return m_activeIngredient; }
    void setActiveIngredient(const QString &text);
    QString dose() const { return m_dose; }
    void setDose(const QString &text);
    QString unit() const { return m_unit; }
    void setUnit(const QString &text);
    QString threshold() const { return m_threshold; }
    void setThreshold(const QString &text);
    QString registrationLabel() const;
    QStringList categoryEntries() const { return articleCategoryChoices(m_category, m_categories); }
    QString category() const { return m_category; }
    QStringList activityEntries() const;
    int activityIndex() const;
    std::optional<TechnicianActivityType> targetActivity() const { return m_activity; }
    bool hasPhoto() const { return m_photo.has_value(); }
    const std::optional<PickedArticlePhoto> &photo() const { return m_photo; }
    QUrl photoUrl() const;
    QString fileSelectedText() const;
    bool picking() const { return m_picking; }

    // The drop-down entry chosen (out of range: the category stays).
    Q_INVOKABLE void chooseCategory(int index);
    // The activity entry chosen (0: none).
    Q_INVOKABLE void chooseActivity(int index);
    // Opens the file picker (_pickArticleImage); the photo follows the
    // picked file.
    Q_INVOKABLE void pickPhoto();
    Q_INVOKABLE void save();

signals:
    void textsChanged();
    void fieldsChanged();
    void categoryChanged();
    void activityChanged();
    void photoChanged();
    void pickingChanged();

protected:
    std::optional<WriteFailure> describeWriteFailure(std::exception_ptr failure) const override;

private:
    static QCoro::Task<> _pickArticleImage(QPointer<ArticleFormViewModel> form);
    void setField(QString &field, const QString &text);
    void setPicking(bool picking);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::optional<ArticleCatalogItem> m_existing;
    QList<ArticleCategoryRow> m_categories;
    ProductAuthorizationScheme m_scheme;
    QString m_code;
    QString m_name;
    QString m_registrationNumber;
    QString m_activeIngredient;
    QString m_dose;
    QString m_unit;
    QString m_threshold;
    QString m_category;
    std::optional<TechnicianActivityType> m_activity;
    std::optional<PickedArticlePhoto> m_photo;
    bool m_picking = false;
};
