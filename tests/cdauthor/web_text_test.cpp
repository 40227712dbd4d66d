// Text of the disc's web pages: album texts made safe HTML, disc names made into links.
#include "web_text.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

TEST(WebTextTest, EscapesMarkupQuotesAndControlCharacters) {
    const struct {
        std::string Text;
        std::string Html;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Tom & Jerry's \"house\"", "Tom &amp; Jerry&#39;s &quot;house&quot;"},
        {"&amp;", "&amp;amp;"},
        {"a\tb\nc", "a\tb\nc"},
        {"bell\x07, nul\0, cr\r, del\x7F"s, "bell , nul , cr , del "},
        {"Grüße", "Grüße"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlEscape(c.Text), c.Html) << c.Text;
}

TEST(WebTextTest, AlbumTextsBecomeUtf8LikeTheWindowsShowThem) {
    EXPECT_EQ(PageText("Caf\xC3\xA9"), "Caf\xC3\xA9");            // UTF-8 stays
    EXPECT_EQ(PageText("Caf\xE9"), "Caf\xC3\xA9");                // Windows-1252 é
    EXPECT_EQ(PageText("\x80 \x93x\x94"), "€ “x”");              // the 80h-9Fh block
    EXPECT_EQ(PageText("\xC3"), "\xC3\x83");                      // a cut-off sequence is no UTF-8
    EXPECT_EQ(HtmlText("<b>\xE9</b>"), "&lt;b&gt;\xC3\xA9&lt;/b&gt;");
}

// The embeddings, overrides and isolates go, whatever surrounds them; the marks and other
// characters of the same UTF-8 lead byte stay.
TEST(WebTextTest, BidirectionalControlsAreDropped) {
    const struct {
        std::string Text;
        std::string Page;
    } cases[] = {
        {"\u202Egpj.exe", "gpj.exe"},                                      // right-to-left override
        {"a\u202Ab\u202Bc\u202Cd\u202De\u202Ef", "abcdef"},                // embeddings, pop, overrides
        {"x\u2066y\u2067z\u2068w\u2069", "xyzw"},                          // the isolates
        {"\u2069\u2069\u2069", ""},
        {"\u200E\u200F\u2029\u2065\u206A \u202F\u2026 \u20AC", "\u200E\u200F\u2029\u2065\u206A \u202F\u2026 \u20AC"},
        {"\xE2\x80", "\xC3\xA2\xE2\x82\xAC"},  // a cut-off sequence is Windows-1252, and no control
        {"\xE2\x80\xAE", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PageText(c.Text), c.Page) << c.Text;
    EXPECT_EQ(HtmlText("<\u202Eb>"), "&lt;b&gt;");
}

TEST(WebTextTest, LongTextsAreShortenedToTheLimitWithAnEllipsis) {
    const struct {
        std::string Text;
        size_t Limit;
        std::string Short;
    } cases[] = {
        {"Beach", 5, "Beach"},
        {"Beaches", 5, "Beac\u2026"},
        {"Sea view", 5, "Sea\u2026"},                         // the blank before the cut goes
        {"Grüße aus Köln", 6, "Grüße\u2026"},                 // characters, not bytes
        {"\U0001F4F7\U0001F4F7\U0001F4F7", 2, "\U0001F4F7\u2026"},  // never inside a character
        {"\U0001F4F7\U0001F4F7", 2, "\U0001F4F7\U0001F4F7"},
        {"ab", 1, "\u2026"},
        {"", 3, ""},
        {"a", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Shortened(c.Text, c.Limit), c.Short) << c.Text << " to " << c.Limit;
}

TEST(WebTextTest, LinkNamesArePercentEncodedAsTheJolietRecordSpellsThem) {
    const struct {
        std::string Name;
        std::string Link;
    } cases[] = {
        {"20040612 00001.jpg", "20040612%2000001.jpg"},
        {"a#b%c?d.jpg", "a%23b%25c%3Fd.jpg"},
        {"quote\"amp&lt<.jpg", "quote%22amp%26lt%3C.jpg"},
        {"Käse.jpg", "K%C3%A4se.jpg"},
        {"K\xE4se.jpg", "K%C3%A4se.jpg"},  // not UTF-8: one Joliet unit per byte
        {"\xF0\x9F\x93\xB7.jpg", "_.jpg"},  // Joliet has no room for it: "_" on the disc
        {"plain-name_1.2~x.JPG", "plain-name_1.2~x.JPG"},
        {"NOTES.", "NOTES."},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkName(c.Name), c.Link) << c.Name;
}

} // namespace
