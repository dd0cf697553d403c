// UTF-8 of UTF-16 text, written straight into a buffer of the caller's:
// bound statement texts are converted without a heap block each.
#pragma once

#include <QLatin1String>
#include <QStringView>

// A UTF-16 unit never takes more than this many UTF-8 bytes (a surrogate
// pair, two units, takes four).
constexpr qsizetype kMaxUtf8BytesPerUnit = 3;

// Writes text as UTF-8 at out, which has room for kMaxUtf8BytesPerUnit bytes
// per unit, and returns the end. The bytes are those of QString::toUtf8(),
// which stored texts have always had: a lone surrogate becomes '?'.
char *appendUtf8(char *out, QStringView text);

// The same for Latin-1 text, which takes at most two bytes per character.
char *appendUtf8(char *out, QLatin1String text);
