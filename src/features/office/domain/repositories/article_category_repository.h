// The company's article categories: names owned by a company, which articles
// carry in their text column `category` (there is no key between the two
// tables). A company starts with six default names, written in the language
// of the first list read for it and never renamed afterwards.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/utils/stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

class ArticleCategoryRepository {
public:
    virtual ~ArticleCategoryRepository() = default;

    // The company's categories by id (that is, in the order they were
    // created), again after every change of the table. Starts, without
    // waiting, the seeding of `defaultNames` in their order when the company
    // has no category at that moment; a failed seeding is only logged.
    virtual Stream<QList<ArticleCategoryRow>> watchAll(QString companyCode, QStringList defaultNames) = 0;
    // Adds the name without the white space at both ends; a blank name or one
    // the company already has (exact comparison) adds nothing. Completes after
    // the local insert; the push goes on.
    virtual QCoro::Task<void> create(QString companyCode, QString name) = 0;
    // Deletes the category and the articles of its company that carry its
    // name, here and then in the cloud (the articles first); their stock rows
    // and movements stay. An unknown id does nothing.
    virtual QCoro::Task<void> remove(qint64 id) = 0;
};
