#pragma once

#include <string_view>

namespace wire {

// The deepest nesting of lists and objects an answer, topic frame or file of ours may have. Real
// records stay far below it (a job with its customer's parents is about a dozen levels); the limit
// exists because reading, copying, comparing and writing JSON values recurse once per level, and a
// hostile or broken peer could otherwise end the program through its stack.
inline constexpr int maxJsonNesting = 64;

// True when the JSON text opens more than `limit` lists or objects inside one another. Looks only at
// brackets outside strings, so it runs before parsing and never recurses; text that is no JSON at all
// is left to the parser to refuse.
bool exceedsJsonNesting(std::string_view text, int limit = maxJsonNesting);

} // namespace wire
