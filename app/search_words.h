// Finding albums and photos by the words typed into the search field: every typed word must
// occur in the searched text (as a part of a word too), whatever its case and accents. A
// word of a date's form (2019, 2019-07, 2019-07-14) also matches a photo taken then.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `bytes` as the search compares it: decoded as the tree shows album text, case folded and
// stripped of accents (café, CAFÉ and Cafe all become "cafe"), as UTF-8.
std::string FoldForSearch(std::string_view bytes);

class TSearchWords {
public:
    // At most kMaxWords words count; the rest of a longer text is left out.
    static constexpr int kMaxWords = 64;
    using TFound = uint64_t; // bit i: word i was found

    explicit TSearchWords(const QString& typed = QString());

    bool Empty() const { return FWords.empty(); }
    const std::vector<std::string>& Words() const { return FWords; }
    // Whether a word has the form of a date, and so may find photos by when they were taken.
    bool HasDateWord() const;
    // Every word found.
    TFound All() const { return FAll; }
    // `found` with the words added that occur in `folded` (a text made by FoldForSearch), or
    // that are dates `dateTaken` ("2019-07-14 10:30:00", or empty) begins with.
    TFound Find(std::string_view folded, std::string_view dateTaken = {}, TFound found = 0) const;

private:
    std::vector<std::string> FWords;
    std::vector<bool> FIsDate;
    TFound FAll = 0;
};
