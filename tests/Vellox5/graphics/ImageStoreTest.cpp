// The image store: PNG files loaded through cairo, surfaces stored by key, failures that name what failed.

#include "PixelProbe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using PixelProbe::Hex;
using ::testing::HasSubstr;

namespace {

class ImageStore : public ::testing::Test {
protected:
    std::filesystem::path Folder;
    std::shared_ptr<cImageStore> Store = Vellox5::NewImageStore();

    void SetUp() override {
        std::string Template = (std::filesystem::temp_directory_path() / "imagestore-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(Template.data()));
        Folder = Template;
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    // Writes a PNG of Width x Height in Format whose pixel (x, y) is Pixel(x, y); returns its path.
    template <class F>
    std::string WritePng(const char* Name, int Width, int Height, cairo_format_t Format, F Pixel) {
        cairo_surface_t* Surface = cairo_image_surface_create(Format, Width, Height);
        cairo_surface_flush(Surface);
        unsigned char* Data = cairo_image_surface_get_data(Surface);
        const int Stride = cairo_image_surface_get_stride(Surface);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const std::uint32_t Word = Pixel(x, y);
                std::memcpy(Data + y * Stride + 4 * x, &Word, 4);
            }
        cairo_surface_mark_dirty(Surface);
        const std::string Path = (Folder / Name).string();
        EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(Surface, Path.c_str()));
        cairo_surface_destroy(Surface);
        return Path;
    }

    // The message of the exception that Action throws, or a note that it threw none.
    template <class F> static std::string FailureOf(F Action) {
        try {
            Action();
        } catch (const std::exception& Failure) {
            return Failure.what();
        }
        return "(no failure)";
    }
};

TEST_F(ImageStore, LoadsAPngWithItsPixelsAndKeepsItUnderTheKey) {
    // Opaque pixels come back exactly; a translucent one within the rounding of un- and re-premultiplying.
    auto Pixel = [](int x, int y) {
        return x == 1 && y == 0 ? 0x80402000u : 0xFF000000u | (x * 0x40 + y * 0x1000);
    };
    const std::string Path = WritePng("strip.png", 3, 2, CAIRO_FORMAT_ARGB32, Pixel);
    auto Loaded = Store->AddImageFile("Undo", Path, 0, 0, 0, 0, 0);
    ASSERT_EQ(3, Loaded->Width());
    ASSERT_EQ(2, Loaded->Height());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(
                PixelProbe::Near(Pixel(x, y), PixelProbe::Get(*Loaded, x, y), x == 1 && y == 0 ? 1 : 0))
                << "at (" << x << ", " << y << ")";
    EXPECT_TRUE(Store->Exists("Undo"));
    EXPECT_FALSE(Store->Exists("undo"));
    EXPECT_EQ(Loaded, Store->Item("Undo"));
}

TEST_F(ImageStore, AnOpaquePngBecomesA32BitSurfaceWithFullAlpha) {
    const std::string Path =
        WritePng("opaque.png", 2, 1, CAIRO_FORMAT_RGB24, [](int, int) { return 0x00336699u; });
    auto Loaded = Store->AddImageFile("Redo", Path, 0, 0, 0, 0, 0);
    EXPECT_EQ(Hex(0xFF336699), Hex(PixelProbe::Get(*Loaded, 1, 0)));
}

TEST_F(ImageStore, AddSurfaceStoresAReferenceAndReplaces) {
    auto First = Vellox5::NewPixelSurface(2, 2);
    auto Second = Vellox5::NewPixelSurface(0, 0);
    Store->AddSurface("BackGnd0", First);
    EXPECT_EQ(First, Store->Item("BackGnd0"));
    Store->AddSurface("BackGnd0", Second);
    EXPECT_EQ(Second, Store->Item("BackGnd0"));
    EXPECT_THROW(Store->AddSurface("BackGnd1", nullptr), std::invalid_argument);
    EXPECT_THROW(Store->AddSurface("", First), std::invalid_argument);
}

TEST_F(ImageStore, AnUnknownKeyFailsNamingIt) {
    EXPECT_THAT(FailureOf([&] { Store->Item("BackGnd1"); }), HasSubstr("'BackGnd1'"));
}

TEST_F(ImageStore, FilesThatAreNoReadablePngFailNamingTheFile) {
    const std::string Missing = (Folder / "Missing.png").string();
    const std::string Text = (Folder / "Text.png").string();
    std::ofstream(Text) << "this is no picture";
    const std::string Cut = (Folder / "Cut.png").string();
    std::ofstream(Cut, std::ios::binary) << "\x89PNG\r\n\x1A\n\x00\x00";
    struct cCase {
        std::string Path;
        const char* Why;
    };
    for (const cCase& C : {cCase{Missing, "does not exist"}, cCase{Folder.string(), "folder"},
                           cCase{Text, "not a PNG"}, cCase{Cut, "not a readable PNG"}}) {
        const std::string Message = FailureOf([&] { Store->AddImageFile("Undo", C.Path, 0, 0, 0, 0, 0); });
        EXPECT_THAT(Message, HasSubstr("'" + C.Path + "'"));
        EXPECT_THAT(Message, HasSubstr(C.Why));
    }
    EXPECT_FALSE(Store->Exists("Undo"));
}

} // namespace
