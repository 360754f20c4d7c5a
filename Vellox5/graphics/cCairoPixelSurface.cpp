/*
 * Wraps a cairo image surface as a kit pixel surface and leads back from the interface to cairo.
 * NewPixelSurface hands its only reference to the object, whose destructor releases it. Pixel
 * access goes in pairs: MapPixels lends out cairo's own memory, and UnmapPixels reports the change
 * and raises the version; drawing through cairo does not raise it.
 */
#include "cCairoPixelSurface.h"

#include "KitServices.h"
#include "graphics/CairoAccess.h"

#include <memory>
#include <stdexcept>
#include <string>

cCairoPixelSurface::cCairoPixelSurface(cairo_surface_t* Surface) : Surface(Surface) {}

cCairoPixelSurface::~cCairoPixelSurface() {
    cairo_surface_destroy(Surface);
}

std::int32_t cCairoPixelSurface::Width() const {
    return cairo_image_surface_get_width(Surface);
}
std::int32_t cCairoPixelSurface::Height() const {
    return cairo_image_surface_get_height(Surface);
}
std::int32_t cCairoPixelSurface::Stride() const {
    return cairo_image_surface_get_stride(Surface);
}

bool cCairoPixelSurface::MapPixels(cPixelView& View) {
    cairo_surface_flush(Surface);
    std::uint8_t* Data = cairo_image_surface_get_data(Surface);
    // A surface of zero width or height has no pixel memory at all.
    if (Data == nullptr) return false;
    View.Data = Data;
    View.Width = Width();
    View.Height = Height();
    View.Stride = Stride();
    return true;
}

void cCairoPixelSurface::UnmapPixels(cPixelView& View) {
    cairo_surface_mark_dirty(Surface);
    // Raised even if the caller only read the pixels, since nothing here tells reading from
    // writing.
    ++Version;
    View = cPixelView{};
}

namespace Vellox5 {

std::shared_ptr<cPixelSurface> NewPixelSurface(std::int32_t Width, std::int32_t Height) {
    if (Width < 0 || Height < 0)
        throw std::invalid_argument("a surface cannot have a negative size (" + std::to_string(Width) +
                                    " x " + std::to_string(Height) + ")");
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    // Cairo reports failure through the status of the surface it returns, not through a null
    // pointer, and that surface is released like any other.
    const cairo_status_t Status = cairo_surface_status(Surface);
    if (Status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(Surface);
        throw std::runtime_error("cannot make a surface of " + std::to_string(Width) + " x " +
                                 std::to_string(Height) + " pixels: " + cairo_status_to_string(Status));
    }
    return std::make_shared<cCairoPixelSurface>(Surface);
}

cairo_surface_t* CairoSurfaceOf(const cPixelSurface& Surface) {
    const auto* Own = dynamic_cast<const cCairoPixelSurface*>(&Surface);
    return Own != nullptr ? Own->CairoSurface() : nullptr;
}

std::uint64_t ContentVersion(const cPixelSurface& Surface) {
    const auto* Own = dynamic_cast<const cCairoPixelSurface*>(&Surface);
    // A kit surface also gives 0 until its first UnmapPixels.
    return Own != nullptr ? Own->ContentVersion() : 0;
}

} // namespace Vellox5
