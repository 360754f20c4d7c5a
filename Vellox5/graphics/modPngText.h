#pragma once
// The text chunks of PNG files: adding them to a PNG stream that has none (cairo writes none), and
// reading them back from any file, well-formed or not, without trusting what it claims.

#include "cImageStore.h"

#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace modPngText {

// Png with one tEXt chunk for each of Texts, in their order, right after its header chunk. Fails for
// a stream that does not start with a PNG header chunk, and for a key that a PNG reader would refuse
// (empty, longer than 79 bytes, or holding a NUL) or a value that holds a NUL.
std::string WithTexts(std::string_view Png, std::span<const cImageText> Texts);

// The tEXt chunks of the PNG stream In, in its order, up to its end chunk. Fails with the reason
// ("it is not a PNG file", "it is truncated", "it is damaged: ...") when In is no whole PNG stream
// or a text chunk's check sum is wrong. Reads no more than the chunks' own lengths, each checked
// against what In holds, and keeps text chunks of at most 1 MiB.
std::vector<cImageText> ReadTexts(std::istream& In);
// The same for the reader of a few known chunks: only the first text chunk of each of Keys is kept
// (and its check sum checked), so a file of many or large other chunks costs no memory.
std::vector<cImageText> ReadTexts(std::istream& In, std::span<const std::string_view> Keys);

} // namespace modPngText
