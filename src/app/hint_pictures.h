#pragma once

#include <QImage>
#include <QSize>

// The explanation pictures behind the input captions, drawn in code. Tags 1-9: return period,
// duration, flow correction, catchment area, runoff coefficient, pipe count, slopes and
// diameters, pipe materials, side slope of a trapezoid ditch.
namespace HintPictures {
inline constexpr int Count = 9;
QSize size(int tag);
QImage draw(int tag); // null image for an unknown tag
} // namespace HintPictures
