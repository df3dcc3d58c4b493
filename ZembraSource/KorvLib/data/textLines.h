// The one way a text file is cut into lines: a line ends at a line feed, which is not part of it,
// and neither is one carriage return at its end (so CR LF and LF files read alike). The text after
// the last line feed is a last line when it is not empty. A line may be of any length.
#pragma once
#include <string_view>
#include <vector>

// The lines of a text, in order, as views into it (the text must outlive them).
std::vector<std::string_view> splitLines(std::string_view text);
