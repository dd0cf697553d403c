/*
 * Looks up each starting category name in the given catalogue and returns them as plain strings,
 * which do not follow a later change of language.
 */
#include "features/office/domain/entities/default_article_category_names.h"

#include "l10n/generated/app_localizations.h"

QStringList defaultArticleCategoryNames(const AppLocalizations &localizations)
{
    return {
        localizations.articleCategoryInsecticides(), localizations.articleCategoryUvLamps(),
        localizations.articleCategoryLarvicides(),   localizations.articleCategoryGlueBoards(),
        localizations.articleCategoryFoams(),        localizations.articleFormOtherCategory(),
    };
}
