// The one mapping from an error to the text a user sees: a write refused
// while the company is read-only has its own localised text; any other error
// shows its own text.
#pragma once

#include <QString>

#include <exception>

class AppLocalizations;

QString describeError(const AppLocalizations &texts, std::exception_ptr error);
