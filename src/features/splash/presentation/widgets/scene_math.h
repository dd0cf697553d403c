// Small numeric and colour helpers shared by the figure and the scene.
#pragma once

#include <QColor>

#include <algorithm>

namespace SceneMath {

inline double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// s²(3 − 2s) with s = clamp((x − e0) / (e1 − e0)).
inline double smoothstep(double e0, double e1, double x)
{
    const double s = clamp01((x - e0) / (e1 - e0));
    return s * s * (3 - 2 * s);
}

// c with its opacity replaced by a (clamped to 0..1).
inline QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(clamp01(a)));
    return c;
}

} // namespace SceneMath
