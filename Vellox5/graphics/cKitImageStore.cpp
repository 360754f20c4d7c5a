/*
 * Keeps pixel surfaces under text keys and moves images between PNG files and memory. AddImageFile
 * checks a file, lets cairo decode it and stores the result as ARGB32; AddSurface stores a surface
 * the caller already has. Surfaces are shared, so changes to one show for everyone who holds it.
 * SaveImageFile and ImageFileTexts work on files without touching the stored images.
 */
#include "cKitImageStore.h"

#include "KitServices.h"
#include "cCairoPixelSurface.h"
#include "graphics/CairoAccess.h"
#include "modPngText.h"

#include <cairo.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

[[noreturn]] void CannotLoad(std::string_view Path, const std::string& Why) {
    throw std::runtime_error("cannot load the image '" + std::string(Path) + "': " + Why);
}

// Says why Path cannot be a PNG before cairo sees it: cairo reports a file that is no PNG as
// "out of memory", which would mislead whoever reads the message.
void CheckPngFile(std::string_view Path) {
    const std::filesystem::path File(Path);
    std::error_code Error;
    // The overloads taking an error code do not throw, so a failed query ends in one of the
    // messages here.
    if (!std::filesystem::exists(File, Error)) CannotLoad(Path, "the file does not exist");
    if (std::filesystem::is_directory(File, Error)) CannotLoad(Path, "it is a folder, not a file");
    std::ifstream In(File, std::ios::binary);
    if (!In) CannotLoad(Path, std::string("the file cannot be read (") + std::strerror(errno) + ")");
    static constexpr std::array<unsigned char, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::array<char, 8> Head{};
    In.read(Head.data(), Head.size());
    // The count catches files shorter than 8 bytes, for which the read stops early.
    if (In.gcount() != static_cast<std::streamsize>(Head.size()) ||
        std::memcmp(Head.data(), Signature.data(), Signature.size()) != 0)
        CannotLoad(Path, "it is not a PNG file");
}

// The same image as an ARGB32 surface; Loaded is released.
cairo_surface_t* ToArgb32(cairo_surface_t* Loaded) {
    // Cairo loads a PNG without transparency in another format, whose top byte is not a usable
    // alpha, while cCairoPixelSurface requires ARGB32. A surface already in that format is
    // returned with the caller's reference.
    if (cairo_image_surface_get_format(Loaded) == CAIRO_FORMAT_ARGB32) return Loaded;
    cairo_surface_t* Converted = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(Loaded), cairo_image_surface_get_height(Loaded));
    cairo_t* Cr = cairo_create(Converted);
    cairo_set_source_surface(Cr, Loaded, 0, 0);
    // Copies colour and alpha as they are instead of blending them.
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(Cr);
    cairo_destroy(Cr);
    cairo_surface_destroy(Loaded);
    return Converted;
}

void CheckKey(std::string_view Key) {
    if (Key.empty()) throw std::invalid_argument("an image needs a key, not an empty one");
}

} // namespace

std::shared_ptr<cPixelSurface> cKitImageStore::AddImageFile(std::string_view Key, std::string_view Path,
                                                            std::int32_t /*Width*/, std::int32_t /*Height*/,
                                                            std::int32_t /*Flags*/,
                                                            std::int32_t /*Reserved1*/,
                                                            std::int32_t /*Reserved2*/) {
    CheckKey(Key);
    CheckPngFile(Path);
    cairo_surface_t* Loaded = cairo_image_surface_create_from_png(std::string(Path).c_str());
    const cairo_status_t Status = cairo_surface_status(Loaded);
    if (Status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(Loaded);
        CannotLoad(Path, std::string("it is not a readable PNG (") + cairo_status_to_string(Status) + ")");
    }
    // The new object takes over the reference that ToArgb32 returns, so nothing is released here.
    auto Surface = std::make_shared<cCairoPixelSurface>(ToArgb32(Loaded));
    // The map changes only once loading has succeeded, so a failure leaves an earlier image under
    // this key in place. A replaced surface lives on for those who still hold it.
    Images.insert_or_assign(std::string(Key), Surface);
    return Surface;
}

void cKitImageStore::AddSurface(std::string_view Key, const std::shared_ptr<cPixelSurface>& Surface) {
    CheckKey(Key);
    if (!Surface) throw std::invalid_argument("AddSurface('" + std::string(Key) + "'): the surface is none");
    Images.insert_or_assign(std::string(Key), Surface);
}

// A missing key is an error here; Exists asks without throwing.
std::shared_ptr<cPixelSurface> cKitImageStore::Item(std::string_view Key) const {
    const auto Found = Images.find(Key);
    if (Found == Images.end())
        throw std::out_of_range("the image store has no image '" + std::string(Key) + "'");
    return Found->second;
}

bool cKitImageStore::Exists(std::string_view Key) const {
    return Images.find(Key) != Images.end();
}

void cKitImageStore::SaveImageFile(const std::shared_ptr<cPixelSurface>& Surface, std::string_view Path,
                                   std::span<const cImageText> Texts) {
    const auto CannotSave = [Path](const std::string& Why) {
        throw std::runtime_error("cannot save the image '" + std::string(Path) + "': " + Why);
    };
    cairo_surface_t* Source = Surface ? Vellox5::CairoSurfaceOf(*Surface) : nullptr;
    if (Source == nullptr) CannotSave("the surface was not made by this kit");
    cairo_surface_flush(Source);
    // The PNG is built in memory first, because the texts are put into the finished bytes and a
    // failure up to that point then leaves no file behind.
    std::string Png;
    const cairo_status_t Status = cairo_surface_write_to_png_stream(
        Source,
        [](void* Closure, const unsigned char* Data, unsigned int Length) {
            // Cairo delivers the PNG in several pieces, so each is appended to the string passed
            // as Closure.
            static_cast<std::string*>(Closure)->append(reinterpret_cast<const char*>(Data), Length);
            return CAIRO_STATUS_SUCCESS;
        },
        &Png);
    if (Status != CAIRO_STATUS_SUCCESS) CannotSave(cairo_status_to_string(Status));
    const std::string File = modPngText::WithTexts(Png, Texts);

    // "x": created only if it does not exist yet.
    std::FILE* Out = std::fopen(std::string(Path).c_str(), "wbx");
    if (Out == nullptr) CannotSave(errno == EEXIST ? "the file exists already" : std::strerror(errno));
    const bool Written = std::fwrite(File.data(), 1, File.size(), Out) == File.size();
    // Saved at once because fclose may overwrite errno.
    const int WriteError = errno;
    // fclose writes out what is still buffered, so it can fail after a complete fwrite, for
    // example on a full disk. It stands first in the condition so that the file is closed even
    // when the writing failed.
    if (std::fclose(Out) != 0 || !Written) {
        // A partial file left here would also make the next attempt fail, since an existing file
        // is not overwritten.
        std::remove(std::string(Path).c_str());
        CannotSave(std::strerror(Written ? errno : WriteError));
    }
}

std::vector<cImageText> cKitImageStore::ImageFileTexts(std::string_view Path) {
    // The flag, not the empty list, asks for all texts; a caller's own empty Keys still goes to
    // the keyed reading.
    return ImageFileTexts(Path, {}, false);
}

std::vector<cImageText> cKitImageStore::ImageFileTexts(std::string_view Path,
                                                       std::span<const std::string_view> Keys) {
    return ImageFileTexts(Path, Keys, true);
}

std::vector<cImageText>
cKitImageStore::ImageFileTexts(std::string_view Path, std::span<const std::string_view> Keys, bool OnlyKeys) {
    CheckPngFile(Path);
    std::ifstream In(std::filesystem::path(Path), std::ios::binary);
    try {
        return OnlyKeys ? modPngText::ReadTexts(In, Keys) : modPngText::ReadTexts(In);
    } catch (const std::runtime_error& Failure) {
        // Adds the path to the reader's message; exceptions of other kinds pass through unchanged.
        CannotLoad(Path, Failure.what());
    }
}

namespace Vellox5 {

std::shared_ptr<cImageStore> NewImageStore() {
    return std::make_shared<cKitImageStore>();
}

} // namespace Vellox5
