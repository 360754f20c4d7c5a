#pragma once
// PNG files built chunk by chunk, for readers that must cope with what a file holds: a 1 x 1 grey
// picture's header, the given chunks, and the end chunk, each with its right check sum. It holds no
// pixel data, which a reader of text chunks never looks at.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace PngChunks {

struct cChunk {
    std::string Type;
    std::string Data;
};

// CRC-32 of PNG chunks over Bytes, bit by bit.
inline std::uint32_t Crc(const std::string& Bytes) {
    std::uint32_t Sum = 0xFFFFFFFFu;
    for (const char C : Bytes) {
        Sum ^= static_cast<unsigned char>(C);
        for (int Bit = 0; Bit < 8; ++Bit)
            Sum = (Sum >> 1) ^ (0xEDB88320u & (0u - (Sum & 1u)));
    }
    return ~Sum;
}

inline void AppendBigEndian(std::string& Out, std::uint32_t Value) {
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        Out.push_back(static_cast<char>((Value >> Shift) & 0xFF));
}

inline void AppendChunk(std::string& Out, const cChunk& Chunk) {
    AppendBigEndian(Out, static_cast<std::uint32_t>(Chunk.Data.size()));
    Out += Chunk.Type + Chunk.Data;
    AppendBigEndian(Out, Crc(Chunk.Type + Chunk.Data));
}

// A text chunk "Key\0Value".
inline cChunk Text(const std::string& Key, const std::string& Value) {
    return {"tEXt", Key + std::string(1, '\0') + Value};
}

// The signature, the header, Chunks and the end chunk.
inline std::string File(const std::vector<cChunk>& Chunks) {
    std::string Out("\x89PNG\r\n\x1a\n", 8);
    // 1 x 1, 8 bits of grey, no interlace.
    AppendChunk(Out, {"IHDR", std::string("\0\0\0\1\0\0\0\1\x08\0\0\0\0", 13)});
    for (const cChunk& Chunk : Chunks)
        AppendChunk(Out, Chunk);
    AppendChunk(Out, {"IEND", ""});
    return Out;
}

} // namespace PngChunks
