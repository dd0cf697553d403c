// The colour values of the program's one light theme: the brand palette,
// the Material 3 colour scheme of the navy seed, and the two shared shadows.
// Every colour a screen uses comes from here, through the QML singleton
// AppTheme (app_theme.h) or directly in C++ painting (the logo).
#pragma once

#include <QColor>
#include <QPointF>
#include <QRgb>

namespace AppColors {

// Brand palette (ARGB).
inline constexpr QRgb navy = 0xFF102347; // theme seed and primary, app bars, titles on light ground
inline constexpr QRgb gold = 0xFFC9A24B; // the theme's secondary colour
inline constexpr QRgb accentOrange =
    0xFFFF6B35; // selected marker, navigation indicator, action on dark ground
inline constexpr QRgb darkGradientStart = 0xFF0A1128; // top-left of the dark gradient
inline constexpr QRgb darkGradientEnd = 0xFF1C2541;   // bottom-right of the dark gradient
inline constexpr QRgb pageBackground = 0xFFF4F6F9;
inline constexpr QRgb mutedOnDark = 0xFFA9B7D4;  // muted text and icons on dark ground
inline constexpr QRgb lightOnDark = 0xFFE8EDF7;  // light text on dark ground
inline constexpr QRgb hairline = 0xFFE0E0E0;     // hairline borders
inline constexpr QRgb teal = 0xFF3FD0C9;         // the second glow of the login page
inline constexpr QRgb shieldShadow = 0xFFCC5510; // the logo's shield shadow

// The Material 3 colour scheme of the navy seed with light brightness:
// primary and secondary are the brand's navy and gold; every other role is a
// tone of the seed's tonal palettes (primary palette chroma 48, secondary 16,
// tertiary hue + 60° chroma 24, neutral 4, neutral variant 8; tone 40 for the
// main roles, 90/10 for containers, 99 for surfaces, as Material 3 assigns
// them). Qt 6.4's Material style is Material 2 and computes none of this.
namespace scheme {
inline constexpr QRgb primary = navy;
inline constexpr QRgb onPrimary = 0xFFFFFFFF;
inline constexpr QRgb primaryContainer = 0xFFDCE1FF;
inline constexpr QRgb onPrimaryContainer = 0xFF001B3F;
inline constexpr QRgb inversePrimary = 0xFFB6C4FF;
inline constexpr QRgb secondary = gold;
inline constexpr QRgb onSecondary = 0xFFFFFFFF;
inline constexpr QRgb secondaryContainer = 0xFFDCE1FF;
inline constexpr QRgb onSecondaryContainer = 0xFF131B30;
inline constexpr QRgb tertiary = 0xFF7E5069;
inline constexpr QRgb onTertiary = 0xFFFFFFFF;
inline constexpr QRgb tertiaryContainer = 0xFFFFD8EB;
inline constexpr QRgb onTertiaryContainer = 0xFF340C24;
inline constexpr QRgb error = 0xFFBA1A1A;
inline constexpr QRgb onError = 0xFFFFFFFF;
inline constexpr QRgb errorContainer = 0xFFFFDAD6;
inline constexpr QRgb onErrorContainer = 0xFF410002;
inline constexpr QRgb surface = 0xFFFCFCFF;
inline constexpr QRgb onSurface = 0xFF1A1B21;
inline constexpr QRgb surfaceVariant = 0xFFDFE2F1;
inline constexpr QRgb onSurfaceVariant = 0xFF444653;
inline constexpr QRgb outline = 0xFF747684;
inline constexpr QRgb outlineVariant = 0xFFC3C6D5;
inline constexpr QRgb inverseSurface = 0xFF2F3036;
inline constexpr QRgb onInverseSurface = 0xFFEFF0F8;
} // namespace scheme

// One box shadow: colour with its opacity, offset and blur radius (logical
// pixels; the blur radius is the distance over which the shadow fades).
struct Shadow {
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
};

// Cards, tiles, chips: navy at 7 %, 10 down, blur 28.
Shadow softShadow();
// The glossy button: 0xFF0A1128 at 35 %, 12 down, blur 24.
Shadow liftedShadow();

// A colour with an opacity between 0 and 1.
QColor withOpacity(QRgb color, qreal opacity);

} // namespace AppColors
