/*
 * Turns stored bytes into display text: as UTF-8 when they decode without error, else byte by byte
 * as Windows-1252. FromDisplay always gives UTF-8, so text read the second way is not written back
 * as the same bytes.
 */
#include "display_text.h"

#include <QStringDecoder>

namespace {

// The 32 characters Windows-1252 places at 80h to 9Fh; the rest of the page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString ToDisplay(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) return text;
    text.clear();
    // One bad sequence sends the whole string down this path. For example, "Caf" followed by byte
    // E9h is not valid UTF-8, and E9h lies above 9Fh, so it becomes U+00E9.
    for (unsigned char c : bytes)
        text += (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    return text;
}

std::string FromDisplay(const QString& text) {
    return text.toStdString();
}
