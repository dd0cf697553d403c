// The one mapping from an error to the text a user sees: a write refused
// while the company is read-only has its own localised text; any other error
// shows its own text.
#pragma once

#include <QString>

#include <exception>
#include <functional>

class AppLocalizations;
class Localizer;

QString describeError(const AppLocalizations &texts, std::exception_ptr error);

// The text a screen shows for a failed load or write: the common "error"
// sentence with the error's own text as its detail.
QString describeErrorWithDetail(const AppLocalizations &texts, std::exception_ptr error);

// describeErrorWithDetail in the localizer's current language, for a
// ProviderProperty's error text; it outlives a destroyed localizer by falling
// back to the error's own text.
std::function<QString(std::exception_ptr)> localizedErrorText(Localizer &localizer);

// The same with another of the catalogue's sentences around the error's text.
using ErrorSentence = QString (AppLocalizations::*)(const QString &) const;
std::function<QString(std::exception_ptr)> localizedErrorText(Localizer &localizer, ErrorSentence sentence);
