/*
 * Converts between UTF-16 text and single-byte text through one table, built on first use and only
 * read afterwards. Bytes below 0x80 bypass the lookup in both directions; the upper half goes
 * through an array when decoding and a hash when encoding. A third array, derived from the first,
 * tells which bytes can pass between Latin-1 and the code page unchanged.
 */
#include "Cp1252.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <iconv.h>

namespace {

// Upper half of the code page, asked once of the system's converter; bytes it leaves
// undefined keep their own number.
struct Table {
    std::array<char16_t, 128> upper {};
    QHash<char16_t, char> reverse;
    // Bytes that are the Latin-1 character of their own number.
    std::array<bool, 256> sameInLatin1 {};

    Table()
    {
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
        for (int b = 0x80; b <= 0xFF; ++b) {
            // Stays in force when the converter cannot be opened or rejects the byte, so no slot
            // is left at zero.
            char16_t unit = static_cast<char16_t>(b);
            if (cd != reinterpret_cast<iconv_t>(-1)) {
                char in = static_cast<char>(b);
                unsigned char out[4] = {};
                char* inp = &in;
                char* outp = reinterpret_cast<char*>(out);
                size_t inLeft = 1, outLeft = sizeof out;
                // Exactly one UTF-16 unit must have been written, low byte first: 0x80 gives AC
                // 20, read as 0x20AC.
                if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1)
                    && outLeft == 2)
                    unit = static_cast<char16_t>(out[0] | (out[1] << 8));
                // Returns the converter to its initial state, so a rejected byte cannot affect the
                // next.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
            upper[b - 0x80] = unit;
            reverse.insert(unit, static_cast<char>(b));
        }
        for (int b = 0; b < 256; ++b)
            sameInLatin1[b] = b < 0x80 || upper[b - 0x80] == char16_t(b);
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

const Table& table()
{
    static const Table t;
    return t;
}

} // namespace

std::string toCp1252(const QString& text)
{
    const Table& t = table();
    std::string out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character, one "?"
        auto it = t.reverse.constFind(u);
        out.push_back(it != t.reverse.cend() ? *it : '?');
    }
    return out;
}

QString fromCp1252(std::string_view bytes)
{
    QString out;
    fromCp1252(bytes, out);
    return out;
}

void fromCp1252(std::string_view bytes, QString& out)
{
    const Table& t = table();
    out.resize(static_cast<qsizetype>(bytes.size()));
    QChar* d = out.data();
    for (unsigned char b : bytes)
        *d++ = QChar(b < 0x80 ? char16_t(b) : t.upper[b - 0x80]);
}

bool cp1252IsLatin1(std::string_view bytes)
{
    // Pure ASCII returns without touching the table; the first high byte hands the whole range to
    // it.
    for (unsigned char b : bytes)
        if (b >= 0x80)
            return std::all_of(bytes.begin(), bytes.end(),
                [&t = table()](unsigned char c) { return t.sameInLatin1[c]; });
    return true;
}

void appendCp1252OfLatin1(std::string_view latin1, std::string& out)
{
    // A Latin-1 character of the upper half is in the code page only at its own number.
    const size_t at = out.size();
    out.append(latin1);
    // Starts at the old end, so text already in `out` is untouched. Of the new bytes 0xE9 stays,
    // while 0x80 becomes "?" because the code page uses it for U+20AC.
    for (size_t i = at; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b >= 0x80 && !table().sameInLatin1[b])
            out[i] = '?';
    }
}
