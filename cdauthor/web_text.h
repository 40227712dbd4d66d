// Text for the disc's web pages: album texts made UTF-8 and HTML-safe, disc file names made
// into links.
#pragma once

#include <string>

// An 8-bit album text as UTF-8: kept when it is UTF-8 already, otherwise read as Windows-1252,
// as the windows show it. The bidirectional embeddings, overrides and isolates (U+202A-U+202E,
// U+2066-U+2069) are dropped: a page shows what was written, and no caption can turn the text
// after it around.
std::string PageText(const std::string& bytes);

// At most `limit` characters of UTF-8 `text`: a longer text is cut, blanks before the cut
// dropped, and ends in an ellipsis (which counts as one of the characters).
std::string Shortened(const std::string& text, size_t limit);

// UTF-8 `text` with &, <, >, " and ' written as character references, so that it reads as text
// in element content and in quoted attributes. Control characters other than tab and line
// feed become blanks.
std::string HtmlEscape(const std::string& text);

// The escaped page text of an 8-bit album text.
std::string HtmlText(const std::string& bytes);

// A name of the disc tree as a URL path segment: the name as its Joliet record spells it, in
// UTF-8, with every byte outside the unreserved characters percent-encoded.
std::string LinkName(const std::string& discName);
