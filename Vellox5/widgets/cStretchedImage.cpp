/*
 * Holds one stretched copy of a cairo image: a call with the same image, version and size returns
 * it, while any other call releases it and draws anew, which ends the life of the pointer returned
 * before.
 */
#include "cStretchedImage.h"

#include <stdexcept>
#include <string>

cairo_surface_t* cStretchedImage::Of(cairo_surface_t* Source, std::uint64_t SourceVersion, int Width,
                                     int Height) {
    if (Stretched != nullptr && Image == Source && Version == SourceVersion &&
        cairo_image_surface_get_width(Stretched) == Width &&
        cairo_image_surface_get_height(Stretched) == Height)
        return Stretched;
    // Nothing is kept if the drawing below fails, so the next call starts afresh.
    Drop();
    cairo_surface_t* Copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    cairo_t* Cr = cairo_create(Copy);
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    // A source 100 pixels wide and a Width of 300 give a factor of 3; cairo ties a source to the
    // scale in force when it is set, so this comes first.
    cairo_scale(Cr, double(Width) / cairo_image_surface_get_width(Source),
                double(Height) / cairo_image_surface_get_height(Source));
    cairo_set_source_surface(Cr, Source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(Cr), CAIRO_FILTER_GOOD);
    // Without padding, the filter would blend transparency from beyond the image into its borders.
    cairo_pattern_set_extend(cairo_get_source(Cr), CAIRO_EXTEND_PAD);
    cairo_paint(Cr);
    cairo_status_t Status = cairo_status(Cr);
    cairo_destroy(Cr);
    if (Status == CAIRO_STATUS_SUCCESS) Status = cairo_surface_status(Copy);
    if (Status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(Copy);
        throw std::runtime_error("cannot stretch an image to " + std::to_string(Width) + " x " +
                                 std::to_string(Height) + " pixels: " + cairo_status_to_string(Status));
    }
    cairo_surface_flush(Copy);
    Stretched = Copy;
    Image = cairo_surface_reference(Source);
    Version = SourceVersion;
    return Stretched;
}

void cStretchedImage::Drop() {
    if (Stretched != nullptr) cairo_surface_destroy(Stretched);
    if (Image != nullptr) cairo_surface_destroy(Image);
    // Nulled so that a repeated call releases nothing twice.
    Stretched = nullptr;
    Image = nullptr;
    Version = 0;
}
