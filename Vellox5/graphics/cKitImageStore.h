#pragma once
// Surfaces under keys: PNG files loaded through cairo, and surfaces the program made.

#include "Kit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class cKitImageStore final : public cImageStore {
public:
    std::string_view ClassName() const override { return "cImageStore"; }

    // The image becomes an ARGB32 surface whatever the file's pixel format.
    std::shared_ptr<cPixelSurface> AddImageFile(std::string_view Key, std::string_view Path,
                                                std::int32_t Width, std::int32_t Height, std::int32_t Flags,
                                                std::int32_t Reserved1, std::int32_t Reserved2) override;
    // Fails for a null surface or an empty key.
    void AddSurface(std::string_view Key, const std::shared_ptr<cPixelSurface>& Surface) override;
    std::shared_ptr<cPixelSurface> Item(std::string_view Key) const override;
    bool Exists(std::string_view Key) const override;
    // The surface must have been made by this kit. The file is created only if it does not exist,
    // so another writer's file of the same name is never replaced.
    void SaveImageFile(const std::shared_ptr<cPixelSurface>& Surface, std::string_view Path,
                       std::span<const cImageText> Texts) override;
    std::vector<cImageText> ImageFileTexts(std::string_view Path) override;
    std::vector<cImageText> ImageFileTexts(std::string_view Path,
                                           std::span<const std::string_view> Keys) override;

private:
    // All text chunks, or with OnlyKeys the first of each of Keys.
    std::vector<cImageText> ImageFileTexts(std::string_view Path, std::span<const std::string_view> Keys,
                                           bool OnlyKeys);

    std::map<std::string, std::shared_ptr<cPixelSurface>, std::less<>> Images;
};
