/*
 * Inserts text chunks into a PNG stream held in memory and reads them back from a seekable stream.
 * Writing splits the stream after its header chunk and puts the new chunks in between. Both forms
 * of reading go through ReadTextsOf, which walks the chunks from the signature to IEND and
 * measures each claimed length against the stream's size before it reads or skips the data. Both
 * directions share the byte order helpers and the check sum.
 */
#include "modPngText.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::array<unsigned char, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A chunk's length field counts at most this many bytes.
constexpr std::uint32_t LargestChunk = 0x7FFFFFFFu;
// Text chunks longer than this are skipped: a view's figures take less than a hundred bytes.
constexpr std::uint32_t LargestTextKept = 1u << 20;
// PNG's limit for a keyword, without the NUL that follows it.
constexpr std::size_t LongestKey = 79;

// Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would be
// shifted into the sign bit. The bytes 00 00 01 02 give 258.
std::uint32_t ReadBigEndian(const unsigned char* Bytes) {
    return static_cast<std::uint32_t>(Bytes[0]) << 24 | static_cast<std::uint32_t>(Bytes[1]) << 16 |
           static_cast<std::uint32_t>(Bytes[2]) << 8 | static_cast<std::uint32_t>(Bytes[3]);
}

// Highest byte first, so 13 is appended as 00 00 00 0D.
void AppendBigEndian(std::string& Out, std::uint32_t Value) {
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        Out.push_back(static_cast<char>((Value >> Shift) & 0xFF));
}

// The check sum of a chunk: CRC-32 over its type and data.
std::uint32_t ChunkCrc(std::string_view TypeAndData) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(TypeAndData.data()), static_cast<uInt>(TypeAndData.size())));
}

[[noreturn]] void Damaged(const std::string& Why) {
    throw std::runtime_error("it is damaged: " + Why);
}

// The text chunks of In, all of them or, with Keys, the first of each key in Keys.
std::vector<cImageText> ReadTextsOf(std::istream& In, const std::span<const std::string_view>* Keys);

} // namespace

namespace modPngText {

std::string WithTexts(std::string_view Png, std::span<const cImageText> Texts) {
    // The signature, then the header chunk: length 13, "IHDR", 13 bytes, check sum.
    constexpr std::size_t HeaderEnd = 8 + 4 + 4 + 13 + 4;
    if (Png.size() < HeaderEnd || std::memcmp(Png.data(), Signature.data(), Signature.size()) != 0 ||
        Png.substr(12, 4) != "IHDR")
        throw std::invalid_argument("the stream is not a PNG stream that starts with its header");
    std::string Out(Png.substr(0, HeaderEnd));
    // A bad key or value throws out of the loop, so the caller never gets a stream with only some
    // of its texts.
    for (const cImageText& Text : Texts) {
        if (Text.Key.empty() || Text.Key.size() > LongestKey || Text.Key.find('\0') != std::string::npos)
            throw std::invalid_argument("'" + Text.Key + "' cannot be the key of a PNG text chunk");
        if (Text.Value.find('\0') != std::string::npos)
            throw std::invalid_argument("the text of '" + Text.Key + "' holds a NUL");
        // Type and data are built as one string because the check sum covers both.
        std::string Chunk = "tEXt" + Text.Key + '\0' + Text.Value;
        // The length field counts the data alone, without the four type bytes. Key "Zoom" with
        // value "2" makes a Chunk of 10 bytes and a length of 6.
        AppendBigEndian(Out, static_cast<std::uint32_t>(Chunk.size() - 4));
        Out += Chunk;
        AppendBigEndian(Out, ChunkCrc(Chunk));
    }
    Out += Png.substr(HeaderEnd);
    return Out;
}

std::vector<cImageText> ReadTexts(std::istream& In) {
    return ReadTextsOf(In, nullptr);
}

// An empty Keys still passes a non-null pointer, so it keeps no chunk, whereas the form without
// Keys keeps them all.
std::vector<cImageText> ReadTexts(std::istream& In, std::span<const std::string_view> Keys) {
    return ReadTextsOf(In, &Keys);
}

} // namespace modPngText

namespace {

std::vector<cImageText> ReadTextsOf(std::istream& In, const std::span<const std::string_view>* Keys) {
    // The size is taken by seeking to the end, so In must be seekable; a failure in any of the
    // three steps is caught by the one check below.
    In.seekg(0, std::ios::end);
    const std::streamoff Size = In.tellg();
    In.seekg(0, std::ios::beg);
    if (!In || Size < 0) throw std::runtime_error("it cannot be read");

    std::array<unsigned char, 8> Head{};
    In.read(reinterpret_cast<char*>(Head.data()), Head.size());
    if (In.gcount() != static_cast<std::streamsize>(Head.size()) || Head != Signature)
        throw std::runtime_error("it is not a PNG file");

    std::vector<cImageText> Texts;
    // At is the offset of the current chunk's length field, the first one right after the
    // signature.
    std::streamoff At = 8;
    for (bool First = true;; First = false) {
        // The smallest chunk has 12 bytes: length, type and check sum. A file that stops without
        // IEND ends here, and the subtraction of 12 further down cannot go negative.
        if (Size - At < 12) throw std::runtime_error("it is truncated");
        std::array<unsigned char, 8> ChunkHead{};
        In.read(reinterpret_cast<char*>(ChunkHead.data()), ChunkHead.size());
        if (In.gcount() != static_cast<std::streamsize>(ChunkHead.size()))
            throw std::runtime_error("it is truncated");
        const std::uint32_t Length = ReadBigEndian(ChunkHead.data());
        const std::string Type(reinterpret_cast<const char*>(ChunkHead.data() + 4), 4);
        if (Length > LargestChunk) Damaged("a chunk claims " + std::to_string(Length) + " bytes");
        if (!std::all_of(Type.begin(), Type.end(),
                         [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }))
            Damaged("a chunk has no valid type");
        if (First && Type != "IHDR") Damaged("it does not start with its header chunk");
        // The data and the check sum must lie inside the file.
        if (Size - At - 12 < static_cast<std::streamoff>(Length)) throw std::runtime_error("it is truncated");

        bool Wanted = Type == "tEXt" && Length <= LargestTextKept;
        if (Wanted && Keys != nullptr) {
            // The key comes first, at most 79 bytes and a NUL: a chunk of another key, or of a key
            // kept already, is passed over unread.
            std::array<char, LongestKey + 1> Head{};
            // A chunk shorter than 80 bytes is peeked only to its own end, so the check sum is
            // never taken for part of the key.
            const auto Peek = static_cast<std::streamsize>(std::min<std::uint32_t>(Length, LongestKey + 1));
            const std::streampos Body = In.tellg();
            In.read(Head.data(), Peek);
            if (In.gcount() != Peek) throw std::runtime_error("it is truncated");
            // Back to the start of the data, from where both branches below count.
            In.seekg(Body);
            const std::string_view Key(Head.data(), static_cast<std::size_t>(Peek));
            // Without a NUL, the whole peeked piece becomes the name.
            const std::string_view Name = Key.substr(0, std::min(Key.find('\0'), Key.size()));
            Wanted =
                std::find(Keys->begin(), Keys->end(), Name) != Keys->end() &&
                std::none_of(Texts.begin(), Texts.end(), [&](const cImageText& T) { return T.Key == Name; });
        }
        if (Wanted) {
            std::string Chunk = Type;
            // Room for type, data and the stored check sum, so one read fetches the rest of the
            // chunk.
            Chunk.resize(4 + static_cast<std::size_t>(Length) + 4);
            In.read(Chunk.data() + 4, static_cast<std::streamsize>(Length) + 4);
            if (In.gcount() != static_cast<std::streamsize>(Length) + 4)
                throw std::runtime_error("it is truncated");
            const auto* Crc = reinterpret_cast<const unsigned char*>(Chunk.data() + 4 + Length);
            // Taken out before the resize below cuts these four bytes off, leaving exactly what
            // the check sum covers.
            const std::uint32_t Stored = ReadBigEndian(Crc);
            Chunk.resize(4 + static_cast<std::size_t>(Length));
            if (Stored != ChunkCrc(Chunk)) Damaged("the check sum of a text chunk is wrong");
            const std::string_view Body = std::string_view(Chunk).substr(4);
            const std::size_t Nul = Body.find('\0');
            if (Nul == std::string_view::npos || Nul == 0 || Nul > LongestKey)
                Damaged("a text chunk has no valid key");
            Texts.push_back({std::string(Body.substr(0, Nul)), std::string(Body.substr(Nul + 1))});
        } else {
            // Skips data and check sum together, so the check sums of skipped chunks are not
            // verified.
            In.seekg(static_cast<std::streamoff>(Length) + 4, std::ios::cur);
            if (!In) throw std::runtime_error("it cannot be read");
        }
        // For a header chunk of 13 bytes, At goes from 8 to 33.
        At += 12 + static_cast<std::streamoff>(Length);
        // Bytes after the end chunk are not looked at.
        if (Type == "IEND") return Texts;
    }
}

} // namespace
