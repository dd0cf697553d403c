// The largest image file the program reads or decodes: bigger inputs are
// refused rather than loaded whole into memory.
#pragma once

#include <QStringList>
#include <QtGlobal>

inline constexpr qint64 kMaxImageBytes = 32 * 1024 * 1024;

// The kinds of image file the open dialogs for pictures offer.
inline const QStringList kImageFileExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                              QStringLiteral("png"), QStringLiteral("webp"),
                                              QStringLiteral("bmp"), QStringLiteral("gif")};
