#pragma once
// An image stretched to a size once, and kept while the image, its pixels and the size stay the same.
//
// Stretched across rows, an image's pixels depend on the rows that one painting covers, since cairo
// places the stretch by the middle of what it paints. A part of a window must show what a paint of
// the whole window shows, so the image is stretched to the whole window once, and every paint of a
// part copies from that.

#include <cairo.h>

#include <cstdint>

class cStretchedImage {
public:
    cStretchedImage() = default;
    ~cStretchedImage() { Drop(); }
    cStretchedImage(const cStretchedImage&) = delete;
    cStretchedImage& operator=(const cStretchedImage&) = delete;

    // Image (whose pixels are at Version) stretched to Width x Height, with the filter and padding
    // that a window's background is painted with; made again only when one of them changed. Fails
    // with cairo's reason.
    cairo_surface_t* Of(cairo_surface_t* Image, std::uint64_t Version, int Width, int Height);
    // Lets the stretched copy go.
    void Drop();

private:
    cairo_surface_t* Stretched = nullptr;
    // Referenced while it is kept, so that no other image can come to have its address.
    cairo_surface_t* Image = nullptr;
    std::uint64_t Version = 0;
};
