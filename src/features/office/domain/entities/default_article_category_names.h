// The six article categories a company starts with, named in one catalogue's
// language. The category rows are written once, in the language of the first
// seeding, and never renamed afterwards.
#pragma once

#include <QStringList>

class AppLocalizations;

// Insecticides, UV lamps, larvicides, glue boards, foams and "other", in this
// order.
QStringList defaultArticleCategoryNames(const AppLocalizations &localizations);
