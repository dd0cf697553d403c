// Names and paths built from text that the program does not control: codes
// and extensions typed by users or carried by rows that came from the
// backend. Such text never reaches the file system unchanged: each piece
// becomes one plain file-name segment, and a path assembled from segments
// must stay inside its folder.
//
// Not for: object paths of the file store (remote_paths.h), which are the
// backend's names and keep the characters the backend allows.
#pragma once

#include <QString>
#include <QStringList>

// The code with every character outside A-Z, a-z, 0-9, "_" and "-" replaced
// by "_" (one "_" per UTF-16 code unit). The same text names the object in the
// file store, so every device derives the same name from the same code.
QString sanitisedCode(const QString &code);

// Whether the name (before its first ".") is a device that Windows opens
// instead of a file in the folder (CON, NUL, COM1, ...), whatever the case.
bool isWindowsDeviceName(const QString &name);

// One plain segment: sanitisedCode of the text, prefixed with "_" when it is a
// Windows device name, "_" when it comes out empty; at most 120 characters.
QString safeFileNameSegment(const QString &text);

// An extension for a local file name: the characters A-Z, a-z and 0-9 of the
// text, at most 10 of them; "bin" when none is left.
QString safeFileExtension(const QString &extension);

// Whether path, once "." and ".." are resolved, lies strictly inside folder.
bool isPathInsideFolder(const QString &path, const QString &folder);

// folder joined with the segments, each made safe with safeFileNameSegment,
// and the file name "<safe stem>.<safe extension>" (no extension when it is
// empty). The result always lies inside folder.
QString safeLocalPath(const QString &folder, const QStringList &segments, const QString &stem,
                      const QString &extension);
