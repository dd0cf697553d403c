// UTF-16 to UTF-8, with a fast path for runs of ASCII.
#include "core/database/sql/utf8_text.h"

#include <cstring>

char *appendUtf8(char *out, QStringView text)
{
    const char16_t *in = text.utf16();
    const char16_t *const end = in + text.size();
    auto *dst = reinterpret_cast<unsigned char *>(out);
    while (in != end) {
        // Four ASCII units at a time.
        while (end - in >= 4) {
            // Copied with memcpy because a char16_t pointer need not be aligned for a quint64.
            quint64 units;
            std::memcpy(&units, in, sizeof units);
            // The mask covers the upper nine bits of each unit, so one test finds a unit of 0x80
            // or more whatever the byte order. The break hands the group to the code below, which
            // converts one unit and then lets the fast loop try again.
            if (units & 0xff80ff80ff80ff80ULL) {
                break;
            }
            dst[0] = static_cast<unsigned char>(in[0]);
            dst[1] = static_cast<unsigned char>(in[1]);
            dst[2] = static_cast<unsigned char>(in[2]);
            dst[3] = static_cast<unsigned char>(in[3]);
            dst += 4;
            in += 4;
        }
        // The fast loop may have used up the text, and the read below would then pass its end.
        if (in == end) {
            break;
        }
        const char16_t u = *in++;
        if (u < 0x80) {
            *dst++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *dst++ = static_cast<unsigned char>(0xc0 | (u >> 6));
            *dst++ = static_cast<unsigned char>(0x80 | (u & 0x3f));
        } else if (u < 0xd800 || u > 0xdfff) {
            *dst++ = static_cast<unsigned char>(0xe0 | (u >> 12));
            *dst++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3f));
            *dst++ = static_cast<unsigned char>(0x80 | (u & 0x3f));
        } else if (u < 0xdc00 && in != end && *in >= 0xdc00 && *in <= 0xdfff) {
            // Each surrogate carries ten bits of the offset from 0x10000: 0xd83d 0xde00 gives
            // 0x10000 + 0xf400 + 0x200 = 0x1f600, written as f0 9f 98 80. The low unit is consumed
            // here, so the next pass starts after the pair.
            const char32_t c = 0x10000 + ((char32_t(u) - 0xd800) << 10) + (char32_t(*in++) - 0xdc00);
            *dst++ = static_cast<unsigned char>(0xf0 | (c >> 18));
            *dst++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3f));
            *dst++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
            *dst++ = static_cast<unsigned char>(0x80 | (c & 0x3f));
        } else {
            // A low surrogate alone, or a high one not followed by a low one.
            *dst++ = '?';
        }
    }
    return reinterpret_cast<char *>(dst);
}

char *appendUtf8(char *out, QLatin1String text)
{
    auto *dst = reinterpret_cast<unsigned char *>(out);
    for (const char c : text) {
        // Plain char may be signed, and 0xe9 would then be negative and pass the ASCII test. Taken
        // as unsigned it becomes c3 a9.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            *dst++ = u;
        } else {
            *dst++ = static_cast<unsigned char>(0xc0 | (u >> 6));
            *dst++ = static_cast<unsigned char>(0x80 | (u & 0x3f));
        }
    }
    return reinterpret_cast<char *>(dst);
}
