#pragma once
// Light as the eye adds it up: sRGB channel values decoded to linear light, averaged there and
// encoded back, so that the mean of a black and a white sample is the grey that the two give together
// on the screen (188), not the darker grey of averaging the stored values (128).

#include <array>
#include <cstdint>

namespace modLinearLight {

// The linear light, 0 to 1, of each sRGB channel value 0 to 255: v = s / 255, v / 12.92 up to 0.04045,
// ((v + 0.055) / 1.055)^2.4 above, each step in doubles.
const std::array<double, 256>& DecodeTable();

// The sRGB channel value of the linear light Linear: 12.92 L up to 0.0031308, 1.055 L^(1 / 2.4) - 0.055
// above, times 255 and rounded to the nearest value (ties to even), held to 0 to 255. Every channel
// value decodes and encodes to itself.
std::uint8_t Encode(double Linear);

// The opaque pixel 0xFFrrggbb of three linear lights.
std::uint32_t EncodePixel(double Red, double Green, double Blue);

} // namespace modLinearLight
