// The largest image file the program reads or decodes: bigger inputs are
// refused rather than loaded whole into memory.
#pragma once

#include <QtGlobal>

inline constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;
