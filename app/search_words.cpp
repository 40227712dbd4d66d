/*
 * Folds text for searches that ignore case and accents, and turns typed text into folded words
 * with a bitmask of which were found. The constructor splits on whitespace, folds each word, keeps
 * at most kMaxWords and marks date-shaped ones. Find ORs bits into a mask passed in, so callers
 * can carry it across several texts and compare it with All().
 */
#include "search_words.h"

#include "display_text.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsMark(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// 2019, 2019-07, 2019-07-14 and what is typed on the way there (2019-, 2019-0).
bool HasDateForm(std::string_view word) {
    static constexpr std::string_view kForm = "dddd-dd-dd";
    // Accepts 4 to 10 characters matching the form's prefix: "2019-0" has digits at 0-3, '-' at 4
    // and a digit at 5, so it passes, while "201" is too short.
    if (word.size() < 4 || word.size() > kForm.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const bool digit = word[i] >= '0' && word[i] <= '9';
        if (kForm[i] == 'd' ? !digit : word[i] != '-') return false;
    }
    return true;
}

} // namespace

std::string FoldForSearch(std::string_view bytes) {
    // Pure ASCII has no accents to strip, so lowercasing A-Z gives the same result.
    if (IsAscii(bytes)) { // the common case, without a trip through QString
        std::string folded(bytes);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
    const QString decomposed =
        ToDisplay(std::string(bytes)).toCaseFolded().normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (!IsMark(c)) folded += c;
    return folded.toStdString();
}

TSearchWords::TSearchWords(const QString& typed) {
    for (const QString& word :
         typed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (static_cast<int>(FWords.size()) == kMaxWords) break;
        std::string folded = FoldForSearch(word.toStdString());
        if (folded.empty()) continue; // a word of accents alone
        FIsDate.push_back(HasDateForm(folded));
        FWords.push_back(std::move(folded));
    }
    // Shifting 1 by 64 would be undefined, so a full list gets all bits directly; three words give
    // 0b111.
    FAll = FWords.size() == kMaxWords ? ~TFound{0} : (TFound{1} << FWords.size()) - 1;
}

bool TSearchWords::HasDateWord() const {
    return std::find(FIsDate.begin(), FIsDate.end(), true) != FIsDate.end();
}

TSearchWords::TFound TSearchWords::Find(std::string_view folded, std::string_view dateTaken,
                                        TFound found) const {
    for (size_t i = 0; i < FWords.size(); ++i) {
        const TFound bit = TFound{1} << i;
        // Words already found are skipped, so a mask passed in saves work.
        if (found & bit) continue;
        if ((FIsDate[i] && dateTaken.starts_with(FWords[i])) ||
            folded.find(FWords[i]) != std::string_view::npos)
            found |= bit;
    }
    return found;
}
