// The text naming the device's operating system, as the start line of the
// diagnostic log and the problem reports give it.
#pragma once

#include <QString>

// The operating system's name and, when it can be read, a blank and its
// version ("debian 12", "windows 10").
QString platformDescription();
// The same from the parts (tests): the name alone when the version is empty.
QString platformDescription(const QString &name, const QString &version);
