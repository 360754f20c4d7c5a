#pragma once
// What the programs that draw the images at build time share: the rounded rectangle of the button
// faces and of the icon, and the writing of a finished drawing.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

// Adds a closed rectangle with corners of radius r to the path of Cr.
inline void RoundedRect(cairo_t* Cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(Cr);
    cairo_arc(Cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(Cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(Cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(Cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(Cr);
}

// Ends the drawing Cr on Surface, writes Surface to Path as a PNG file and releases both; false, with
// the reason on standard error under Program's name, when the file cannot be written.
inline bool FinishPng(cairo_t* Cr, cairo_surface_t* Surface, const std::string& Path, const char* Program) {
    cairo_destroy(Cr);
    const cairo_status_t Status = cairo_surface_write_to_png(Surface, Path.c_str());
    cairo_surface_destroy(Surface);
    if (Status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", Program, Path.c_str(),
                     cairo_status_to_string(Status));
        return false;
    }
    return true;
}
