// The image store: PNG files loaded through cairo, surfaces stored by key, failures that name what failed.

#include "PixelProbe.h"
#include "Support/FailureOf.h"
#include "Support/PngChunks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using PixelProbe::Hex;
using ::testing::HasSubstr;

namespace {

// Gives each test a temporary folder of its own and a fresh store, so that neither files nor keys
// pass from one test to another.
class ImageStore : public ::testing::Test {
protected:
    std::filesystem::path Folder;
    std::shared_ptr<cImageStore> Store = Vellox5::NewImageStore();

    void SetUp() override {
        std::string Template = (std::filesystem::temp_directory_path() / "imagestore-XXXXXX").string();
        // mkdtemp replaces the six X's in the string itself, so Folder can be set only afterwards.
        // If it fails, the assertion keeps the test body from running.
        ASSERT_NE(nullptr, mkdtemp(Template.data()));
        Folder = Template;
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    // Writes a PNG of Width x Height in Format whose pixel (x, y) is Pixel(x, y); returns its path.
    template <class F>
    std::string WritePng(const char* Name, int Width, int Height, cairo_format_t Format, F Pixel) {
        cairo_surface_t* Surface = cairo_image_surface_create(Format, Width, Height);
        // cairo wants a flush before its pixels are touched directly and a mark_dirty after;
        // without the latter it may go on using what it knew before the writes.
        cairo_surface_flush(Surface);
        unsigned char* Data = cairo_image_surface_get_data(Surface);
        const int Stride = cairo_image_surface_get_stride(Surface);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const std::uint32_t Word = Pixel(x, y);
                // Copies 4 bytes a pixel, so Format must be one with 32-bit pixels, such as the
                // two used below.
                std::memcpy(Data + y * Stride + 4 * x, &Word, 4);
            }
        cairo_surface_mark_dirty(Surface);
        const std::string Path = (Folder / Name).string();
        EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(Surface, Path.c_str()));
        cairo_surface_destroy(Surface);
        return Path;
    }
};

TEST_F(ImageStore, LoadsAPngWithItsPixelsAndKeepsItUnderTheKey) {
    // Opaque pixels come back exactly; a translucent one within the rounding of un- and re-premultiplying.
    auto Pixel = [](int x, int y) {
        // PNG stores colour that is not premultiplied: 0x40 at alpha 0x80 becomes 127.5, which
        // must be rounded and can come back one off. The opaque words differ from pixel to pixel,
        // (2, 1) being 0xFF001080, so swapped rows or columns would be noticed.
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
    // Keys are case-sensitive.
    EXPECT_FALSE(Store->Exists("undo"));
    // Compares pointers: the store gives back the surface it returned on loading, not another
    // copy.
    EXPECT_EQ(Loaded, Store->Item("Undo"));
}

TEST_F(ImageStore, AnOpaquePngBecomesA32BitSurfaceWithFullAlpha) {
    const std::string Path =
        WritePng("opaque.png", 2, 1, CAIRO_FORMAT_RGB24, [](int, int) { return 0x00336699u; });
    auto Loaded = Store->AddImageFile("Redo", Path, 0, 0, 0, 0, 0);
    // The words written had 0 in the top byte, which this format ignores. The loaded surface must
    // have it filled with FF, or the picture would count as transparent.
    EXPECT_EQ(Hex(0xFF336699), Hex(PixelProbe::Get(*Loaded, 1, 0)));
}

TEST_F(ImageStore, AddSurfaceStoresAReferenceAndReplaces) {
    auto First = Vellox5::NewPixelSurface(2, 2);
    auto Second = Vellox5::NewPixelSurface(0, 0);
    Store->AddSurface("BackGnd0", First);
    EXPECT_EQ(First, Store->Item("BackGnd0"));
    // Storing under a key in use is no error, and an empty surface is as good a value as any
    // other. Only a null surface and an empty key are refused.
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
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // store opens the file.
    std::ofstream(Text) << "this is no picture";
    const std::string Cut = (Folder / "Cut.png").string();
    // Begins like a PNG but has no header to read, so it passes a check of the signature and fails
    // only in decoding, with a reason that differs from that of the text file.
    std::ofstream(Cut, std::ios::binary) << "\x89PNG\r\n\x1A\n\x00\x00";
    struct cCase {
        std::string Path;
        const char* Why;
    };
    // A folder does exist, so it needs its own reason apart from the missing file.
    for (const cCase& C : {cCase{Missing, "does not exist"}, cCase{Folder.string(), "folder"},
                           cCase{Text, "not a PNG"}, cCase{Cut, "not a readable PNG"}}) {
        const std::string Message = FailureOf([&] { Store->AddImageFile("Undo", C.Path, 0, 0, 0, 0, 0); });
        EXPECT_THAT(Message, HasSubstr("'" + C.Path + "'"));
        EXPECT_THAT(Message, HasSubstr(C.Why));
    }
    // The four failed loads all used this key, and none may leave an entry behind.
    EXPECT_FALSE(Store->Exists("Undo"));
}

TEST_F(ImageStore, SavedPngKeepsItsPixelsAndTextsAndIsNeverReplaced) {
    auto Surface = Vellox5::NewPixelSurface(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            PixelProbe::Set(*Surface, x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 0x50 + y * 0x3300));
    // A text may be empty, but its key may not, as the last check shows.
    const std::vector<cImageText> Texts{{"orvane:view", "-2 -1.21 3.2 2.4"}, {"second", ""}};
    const std::string Path = (Folder / "saved.png").string();
    Store->SaveImageFile(Surface, Path, Texts);

    EXPECT_EQ(Texts, Store->ImageFileTexts(Path));
    auto Loaded = Store->AddImageFile("Saved", Path, 0, 0, 0, 0, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Hex(PixelProbe::Get(*Surface, x, y)), Hex(PixelProbe::Get(*Loaded, x, y)));

    const auto Size = std::filesystem::file_size(Path);
    // Saving over an existing file is refused. The size taken before shows that the attempt did
    // not cut or rewrite the file.
    EXPECT_THAT(FailureOf([&] { Store->SaveImageFile(Surface, Path, Texts); }), HasSubstr("exists"));
    EXPECT_EQ(Size, std::filesystem::file_size(Path));
    EXPECT_THAT(FailureOf([&] { Store->SaveImageFile(Surface, (Folder / "no/such.png").string(), Texts); }),
                HasSubstr("no/such.png"));
    const std::vector<cImageText> BadKey{{"", "x"}};
    EXPECT_THROW(Store->SaveImageFile(Surface, (Folder / "bad.png").string(), BadKey), std::invalid_argument);
}

TEST_F(ImageStore, DamagedFilesFailToGiveTheirTextsWithAReasonNamingTheFile) {
    auto Surface = Vellox5::NewPixelSurface(4, 4);
    const std::string Good = (Folder / "good.png").string();
    const std::vector<cImageText> Texts{{"orvane:view", "1 2 3 4"}};
    Store->SaveImageFile(Surface, Good, Texts);
    std::ifstream In(Good, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // The text chunk follows the header: 8 signature bytes and 25 of the header chunk.
    const std::size_t Text = 33;
    // The damage below is done at fixed offsets from Text, so the test ends here if the chunk is
    // not where it is expected. A chunk is 4 bytes of length, 4 of type, the data and 4 of check
    // sum.
    ASSERT_EQ("tEXt", Bytes.substr(Text + 4, 4));

    struct cCase {
        const char* Name;
        std::function<std::string(std::string)> Damage;
        const char* Why;
    };
    // Each case damages a copy of the good bytes. The text's data is 11 + 1 + 7 = 19 bytes long: a
    // top length byte of FF exceeds what PNG allows and counts as damage, while 10 gives a
    // permitted length that runs past the file's end. Text + 10 is the third letter of the key,
    // where one flipped bit contradicts the check sum. The last 12 bytes are the empty end chunk,
    // and byte 12 is the first letter of the header's type.
    const std::vector<cCase> Cases{
        {"CutInTheHeader", [](std::string B) { return B.substr(0, 20); }, "truncated"},
        {"CutInTheText", [&](std::string B) { return B.substr(0, Text + 15); }, "truncated"},
        {"NoEndChunk", [](std::string B) { return B.substr(0, B.size() - 12); }, "truncated"},
        {"TextCheckSumWrong",
         [&](std::string B) { return B.replace(Text + 10, 1, 1, static_cast<char>(B.at(Text + 10) ^ 1)); },
         "check sum"},
        {"HugeLength", [&](std::string B) { return B.replace(Text, 1, 1, '\xFF'); }, "damaged"},
        {"LengthPastTheEnd", [&](std::string B) { return B.replace(Text, 1, 1, '\x10'); }, "truncated"},
        {"BadChunkType", [&](std::string B) { return B.replace(Text + 4, 1, 1, '#'); }, "damaged"},
        {"NoHeaderFirst", [](std::string B) { return B.replace(12, 1, 1, 'X'); }, "header"},
        {"SignatureOnly", [](std::string B) { return B.substr(0, 8); }, "truncated"},
        {"NotAPng", [](std::string) { return std::string("GIF89a and more"); }, "not a PNG"},
    };
    for (const cCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Path = (Folder / (std::string(C.Name) + ".png")).string();
        // A string is written by its length, so the zero bytes inside it reach the file.
        std::ofstream(Path, std::ios::binary) << C.Damage(Bytes);
        const std::string Message = FailureOf([&] { Store->ImageFileTexts(Path); });
        EXPECT_THAT(Message, HasSubstr("'" + Path + "'"));
        EXPECT_THAT(Message, HasSubstr(C.Why));
    }
}

// The reader of a picture's own chunks keeps the first chunk of each key it asks for and passes over
// every other chunk unread: a damaged chunk of another key does not even fail it, where reading all
// the texts does.
TEST_F(ImageStore, TheTextsOfSomeKeysAreTheFirstOfEachAndNothingElseIsRead) {
    std::vector<PngChunks::cChunk> Chunks{PngChunks::Text("other", std::string(200000, 'x')),
                                          PngChunks::Text("orvane:view", "1 2 3 4"),
                                          PngChunks::Text("orvane:view", "5 6 7 8")};
    for (int I = 0; I < 1000; ++I)
        Chunks.push_back(PngChunks::Text("comment" + std::to_string(I), "words"));
    PngChunks::cChunk Damaged = PngChunks::Text("broken", "text");
    Chunks.push_back(Damaged);
    // Placed after the damaged chunk, so it is found only by a reader that steps over the damage
    // and goes on.
    Chunks.push_back(PngChunks::Text("orvane:steps", "4095"));
    std::string Bytes = PngChunks::File(Chunks);
    // The damaged chunk's check sum: its last 4 bytes, before the steps chunk (12 bytes and 17 of
    // data) and the end chunk (12).
    const std::size_t Crc = Bytes.size() - 12 - (12 + 17) - 4;
    // The damaged chunk's data is the key, a zero byte and the text, 6 + 1 + 4 = 11 bytes, so the
    // key begins 11 before the check sum.
    ASSERT_EQ(Bytes.substr(Crc - 11, 6), "broken");
    // Flipping one bit of the check sum leaves the length intact, so the chunks after it can still
    // be found.
    Bytes[Crc] = static_cast<char>(Bytes[Crc] ^ 1);
    const std::string Path = (Folder / "many.png").string();
    std::ofstream(Path, std::ios::binary) << Bytes;

    static constexpr std::string_view Keys[] = {"orvane:view", "orvane:steps", "orvane:none"};
    // The second view text is dropped in favour of the first, and a key that no chunk has adds no
    // entry instead of failing.
    const std::vector<cImageText> Expected{{"orvane:view", "1 2 3 4"}, {"orvane:steps", "4095"}};
    EXPECT_EQ(Store->ImageFileTexts(Path, Keys), Expected);
    EXPECT_THAT(FailureOf([&] { Store->ImageFileTexts(Path); }), HasSubstr("check sum"));
}

} // namespace
