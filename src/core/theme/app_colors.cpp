// The shared shadows.
#include "core/theme/app_colors.h"

namespace AppColors {

QColor withOpacity(QRgb color, qreal opacity)
{
    // The opacity replaces the alpha the value carries: navy is opaque at 0xFF, and 0.07 leaves it
    // about 18 of 255.
    QColor result = QColor::fromRgba(color);
    result.setAlphaF(static_cast<float>(opacity));
    return result;
}

Shadow softShadow()
{
    return {withOpacity(navy, 0.07), QPointF(0, 10), 28};
}

Shadow liftedShadow()
{
    return {withOpacity(darkGradientStart, 0.35), QPointF(0, 12), 24};
}

} // namespace AppColors
