#pragma once
// Surfaces stored under keys, for widgets and windows that show them by key.

#include "Dispatch.h"
#include "Forward.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One text chunk of an image file: a keyword and its text.
struct cImageText {
    std::string Key;
    std::string Value;
    bool operator==(const cImageText&) const = default;
};

class cImageStore : public cDispatch {
public:
    // Loads the PNG file at Path, stores it under Key (replacing what was there) and returns it. Fails
    // with a message naming the file when it is missing, unreadable or not a PNG. The image keeps its
    // own size; the further arguments are taken for the system's calls and unused.
    virtual std::shared_ptr<cPixelSurface> AddImageFile(std::string_view Key, std::string_view Path,
                                                        std::int32_t Width = 0, std::int32_t Height = 0,
                                                        std::int32_t Flags = 0, std::int32_t Reserved1 = 0,
                                                        std::int32_t Reserved2 = 0) = 0;
    // Stores Surface under Key, replacing what was there; the store holds a reference, not a copy.
    virtual void AddSurface(std::string_view Key, const std::shared_ptr<cPixelSurface>& Surface) = 0;
    // The surface under Key; fails naming the key when there is none.
    virtual std::shared_ptr<cPixelSurface> Item(std::string_view Key) const = 0;
    virtual bool Exists(std::string_view Key) const = 0;

    // Writes Surface as a PNG file at Path, with one text chunk (key and value, Latin-1) for each of
    // Texts, in their order. Never replaces a file: fails naming Path when it exists or cannot be
    // written. The pixels are stored as they are: an opaque picture needs opaque pixels.
    virtual void SaveImageFile(const std::shared_ptr<cPixelSurface>& Surface, std::string_view Path,
                               std::span<const cImageText> Texts) = 0;
    // The text chunks of the PNG file at Path, in the file's order. Fails naming the file when it is
    // missing, unreadable, not a PNG, truncated or damaged.
    virtual std::vector<cImageText> ImageFileTexts(std::string_view Path) = 0;
    // The same, keeping only the first text chunk of each of Keys: the chunks of other keys, however
    // many or large, are passed over unread, so a picture's reader holds no more than it reads.
    virtual std::vector<cImageText> ImageFileTexts(std::string_view Path,
                                                   std::span<const std::string_view> Keys) = 0;
};
