// The company's product catalogue (insecticides, baits, lamps, glue boards and
// the like), one stock row per article, and the photo of each article.
//
// A photo is stored as a JPEG (at most 1,024 pixels on its longer side) in
// "art_<code>_<milliseconds>.jpg" of the application documents directory and
// uploaded to "<company>/article-photos/<code>.jpg"; in both names every
// character of the code other than A-Z, a-z, 0-9, "_" and "-" becomes "_".
// The remote name depends only on the code, so a new photo replaces the old
// object.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// The article was written, but its new photo was not (the file could not be
// written or its upload not queued): the article stands with the photo it
// had. The text is the cause's.
class ArticlePhotoNotSavedException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArticleRepository {
public:
    struct CreateRequest {
        QString companyCode{};
        QString code{};
        QString name{};
        QString category{};
        QString unit{};
        double standardDose = 0;
        double criticalStockThreshold = 0;
        std::optional<TechnicianActivityType> targetActivityType{};
        // None stores "N/A".
        std::optional<QString> registrationNumber{};
        // None stores an empty text.
        std::optional<QString> activeIngredient{};
        // Image bytes in any format the image codec reads.
        std::optional<QByteArray> photoBytes{};
    };

    // The code and company of an article never change.
    struct UpdateRequest {
        qint64 id = 0;
        QString name{};
        QString category{};
        QString unit{};
        QString registrationNumber{};
        QString activeIngredient{};
        double standardDose = 0;
        double criticalStockThreshold = 0;
        // None clears the activity.
        std::optional<TechnicianActivityType> targetActivityType{};
        // None keeps the stored photo.
        std::optional<QByteArray> photoBytes{};
    };

    virtual ~ArticleRepository() = default;

    // Inserts the article and, unless the company has a stock row for the
    // code already (which keeps its quantity), its stock row at quantity 0.
    // A code the company already uses is refused by the database before any
    // photo is written or queued (SqliteException, SQLITE_CONSTRAINT_UNIQUE).
    // A photo that cannot be stored fails with ArticlePhotoNotSavedException
    // once the rest is written.
    virtual QCoro::Task<void> create(CreateRequest request) = 0;
    // Also renames the article's stock rows and sets their unit. An unknown id
    // fails before anything is written; a photo as for create.
    virtual QCoro::Task<void> update(UpdateRequest request) = 0;
    // Deletes the article and its stock row; its movements stay.
    virtual QCoro::Task<void> remove(qint64 id) = 0;
    // Moves the article into another category (writes nothing else).
    virtual QCoro::Task<void> updateCategory(qint64 id, QString category) = 0;
    // The company's articles by name.
    virtual Stream<QList<ArticleCatalogItem>> watchAll(QString companyCode) = 0;
};
