// Matching typed words against album text: case, accents, word order, dates.
#include "search_words.h"

#include <gtest/gtest.h>

TEST(SearchWords, FoldsCaseAndAccentsOfUtf8AndWindows1252) {
    EXPECT_EQ(FoldForSearch("Beach AT Noon"), "beach at noon");
    EXPECT_EQ(FoldForSearch("Caf\xC3\xA9 CR\xC3\x88ME"), "cafe creme"); // UTF-8
    EXPECT_EQ(FoldForSearch("Caf\xE9"), "cafe");                        // Windows-1252
    EXPECT_EQ(FoldForSearch("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"),
              "\xCE\xB1\xCE\xB8\xCE\xB7\xCE\xBD\xCE\xB1"); // Αθήνα
    EXPECT_EQ(FoldForSearch(""), "");
}

TEST(SearchWords, FindsTextThatHoldsEveryTypedWord) {
    struct TCase {
        const char* Typed;
        const char* Text;
        const char* DateTaken;
        bool Found;
    };
    const TCase cases[] = {
        {"beach", "Sunset at the beach", "", true},
        {"BEACH sunset", "Sunset at the beach", "", true}, // any order, any case
        {"beach dog", "Sunset at the beach", "", false},   // every word, not any
        {"bea", "Sunset at the beach", "", true},          // part of a word, as it is typed
        {"caf\xC3\xA9", "Cafe de Flore", "", true},        // accents ignored both ways
        {"cafe", "Caf\xC3\xA9 de Flore", "", true},
        {"  beach   ", "Sunset at the beach", "", true}, // spaces only separate
        {"2019", "Sunset at the beach", "2019-07-14 10:30:00", true},
        {"2019-07", "Sunset at the beach", "2019-07-14 10:30:00", true},
        {"2019-07-14 beach", "Sunset at the beach", "2019-07-14 10:30:00", true},
        {"2019-08", "Sunset at the beach", "2019-07-14 10:30:00", false},
        {"2019", "Sunset at the beach", "", false},        // no date known
        {"2019", "Summer 2019", "", true},                 // the year written in the caption
        {"07-14", "Sunset", "2019-07-14 10:30:00", false}, // dates match from their year on
    };
    for (const TCase& test : cases) {
        const TSearchWords words(QString::fromUtf8(test.Typed));
        EXPECT_EQ(words.Find(FoldForSearch(test.Text), test.DateTaken) == words.All(), test.Found)
            << '"' << test.Typed << "\" in \"" << test.Text << '"';
    }
}

TEST(SearchWords, WordsFoundElsewhereCountTowardsTheRest) {
    const TSearchWords words(QStringLiteral("summer beach"));
    const TSearchWords::TFound inTitle = words.Find(FoldForSearch("Summer 2019"));
    EXPECT_NE(inTitle, words.All());
    EXPECT_EQ(words.Find(FoldForSearch("On the beach"), {}, inTitle), words.All());
}

TEST(SearchWords, NoWordsAndTooManyWords) {
    EXPECT_TRUE(TSearchWords(QStringLiteral("  \t ")).Empty());
    QString many;
    for (int i = 0; i < 70; ++i)
        many += QStringLiteral("w%1 ").arg(i);
    const TSearchWords words(many);
    EXPECT_EQ(words.Words().size(), size_t(TSearchWords::kMaxWords));
    EXPECT_EQ(words.All(), ~TSearchWords::TFound{0});
}
