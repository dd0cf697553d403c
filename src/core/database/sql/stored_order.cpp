// SQLite's ordering of stored values.
#include "core/database/sql/stored_order.h"

#include <cstring>

namespace {

// Orders two values by the rank of their storage class and, when the ranks are equal, by the rule
// of that class. Integers and reals share a rank so that they compare by number. The rank is read
// from the index of the SqlValue alternative, so reordering those alternatives means changing this
// switch too.
int storageRank(const SqlValue &value)
{
    switch (value.index()) {
    case 0:
        return 0; // NULL
    case 1:
    case 2:
        return 1; // INTEGER, REAL
    case 3:
        return 2; // TEXT
    default:
        return 3; // BLOB
    }
}

// Compares instead of subtracting, so qint64 values far apart cannot overflow.
template <typename T> int sign(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// An integer against a real, exactly (as SQLite does), also beyond 2^53.
int compareIntegerReal(qint64 i, double r)
{
    // The bounds are -2^63 and 2^63. The lower one fits a qint64 and the upper one does not, hence
    // < here and >= below; casting a real outside them would be undefined.
    if (r < -9223372036854775808.0) {
        return 1;
    }
    if (r >= 9223372036854775808.0) {
        return -1;
    }
    const auto truncated = static_cast<qint64>(r);
    // Comparing as integers keeps 9007199254740993 above 9007199254740992.0, which a conversion to
    // double would make equal.
    if (i != truncated) {
        return sign(i, truncated);
    }
    // Only the fraction can still differ: 2 against 2.5 truncates to 2 and gives -1, while -2
    // against -2.5 gives 1.
    return sign(static_cast<double>(i), r);
}

// UTF-16 compared in code point order: surrogates (code points from
// U+10000) sort after every other code unit.
int compareCodePoints(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x == y) {
            continue;
        }
        // Swaps the two upper ranges: 0xE000 and above move down, surrogates move up. U+FFFD
        // becomes 0xF7FD and the surrogate 0xD83D becomes 0xF83D, so U+FFFD sorts first.
        if (x >= 0xD800 && y >= 0xD800) {
            x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
            y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
        }
        return sign(x, y);
    }
    return sign(a.size(), b.size());
}

} // namespace

int compareStored(const SqlValue &a, const SqlValue &b)
{
    const int rankA = storageRank(a);
    const int rankB = storageRank(b);
    if (rankA != rankB) {
        return sign(rankA, rankB);
    }
    switch (rankA) {
    case 0:
        return 0;
    case 1: {
        const auto *ia = std::get_if<qint64>(&a);
        const auto *ib = std::get_if<qint64>(&b);
        if (ia && ib) {
            return sign(*ia, *ib);
        }
        if (ia) {
            return compareIntegerReal(*ia, std::get<double>(b));
        }
        if (ib) {
            // The integer is the second operand here, so the result is negated.
            return -compareIntegerReal(*ib, std::get<double>(a));
        }
        return sign(std::get<double>(a), std::get<double>(b));
    }
    case 2:
        return compareCodePoints(std::get<QString>(a), std::get<QString>(b));
    default: {
        const QByteArray &x = std::get<QByteArray>(a);
        const QByteArray &y = std::get<QByteArray>(b);
        const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
        // With equal common bytes the shorter blob sorts first.
        return c != 0 ? sign(c, 0) : sign(x.size(), y.size());
    }
    }
}
