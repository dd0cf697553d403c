// Generated map tiles with a PNG writer over zlib.
#include "tile_service.h"

#include "ascii.h"
#include "crypto.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>
#include <zlib.h>

namespace devbackend {

namespace {

// 5x7 glyphs of the digits and "/", one row a string.
const std::array<const char *, 7> &glyph(char c)
{
    static const std::array<std::array<const char *, 7>, 11> glyphs = {{
        {"01110", "10001", "10011", "10101", "11001", "10001", "01110"},
        {"00100", "01100", "00100", "00100", "00100", "00100", "01110"},
        {"01110", "10001", "00001", "00010", "00100", "01000", "11111"},
        {"11110", "00001", "00001", "01110", "00001", "00001", "11110"},
        {"00010", "00110", "01010", "10010", "11111", "00010", "00010"},
        {"11111", "10000", "11110", "00001", "00001", "10001", "01110"},
        {"00110", "01000", "10000", "11110", "10001", "10001", "01110"},
        {"11111", "00001", "00010", "00100", "01000", "01000", "01000"},
        {"01110", "10001", "10001", "01110", "10001", "10001", "01110"},
        {"01110", "10001", "10001", "01111", "00001", "00010", "01100"},
        {"00001", "00010", "00010", "00100", "01000", "01000", "10000"},
    }};
    // The table holds the digits in order and "/" last, at index 10. Other characters would index
    // outside it, so labels may contain nothing else.
    return glyphs[c == '/' ? 10 : c - '0'];
}

// PNG stores its integers with the highest byte first, whatever the byte order of the machine.
void appendBigEndian(std::string &out, std::uint32_t value)
{
    out.push_back(char(value >> 24));
    out.push_back(char(value >> 16));
    out.push_back(char(value >> 8));
    out.push_back(char(value));
}

void appendChunk(std::string &out, const char *type, const std::string &data)
{
    appendBigEndian(out, std::uint32_t(data.size()));
    // The checksum covers the type and the data, but the length written before them counts the
    // data alone. The type must have exactly four characters.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    appendBigEndian(
        out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size()))));
}

// Expects three bytes a pixel, row after row without padding. PNG wants a filter byte in front of
// each row, so a row of 2 pixels takes 7 bytes in the raw data.
std::string encodePng(const std::vector<std::uint8_t> &rgb, int width, int height)
{
    std::string raw;
    raw.reserve(std::size_t(height) * (1 + std::size_t(width) * 3));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0'); // filter: none
        raw.append(reinterpret_cast<const char *>(rgb.data()) + std::size_t(y) * width * 3,
                   std::size_t(width) * 3);
    }
    // compressBound gives the largest size the result can have. compress2 then replaces it with
    // the real one, and the resize drops the unused tail, which would otherwise end up in the IDAT
    // chunk.
    uLongf compressedSize = compressBound(uLong(raw.size()));
    std::string compressed(compressedSize, '\0');
    compress2(reinterpret_cast<Bytef *>(compressed.data()), &compressedSize,
              reinterpret_cast<const Bytef *>(raw.data()), uLong(raw.size()), 6);
    compressed.resize(compressedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, std::uint32_t(width));
    appendBigEndian(header, std::uint32_t(height));
    // The explicit length is needed because the text contains zero bytes, at the first of which a
    // plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

std::optional<int> component(const std::string &text)
{
    // Nine digits reach at most 999999999, which fits an int, so the cast below cannot overflow.
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    const std::optional<long long> value = ascii::parseDigits(text);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

} // namespace

TileService::TileService(std::string accessToken) : m_accessToken(std::move(accessToken)) {}

bool TileService::isTilePath(const std::string &path)
{
    return path.rfind(pathPrefix, 0) == 0;
}

// Accepts the prefix followed by "z/x/y@2x" and nothing looser: a missing suffix, a missing or
// additional slash, or a number out of range yields no tile.
std::optional<TileService::Tile> TileService::parsePath(const std::string &path)
{
    if (!isTilePath(path)) {
        return std::nullopt;
    }
    std::string rest = path.substr(std::string(pathPrefix).size());
    const std::string suffix = "@2x";
    if (rest.size() <= suffix.size() ||
        rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    rest.resize(rest.size() - suffix.size());
    const std::size_t first = rest.find('/');
    // When the first slash is missing, npos is passed on, so the single test below covers both
    // slashes.
    const std::size_t second = first == std::string::npos ? first : rest.find('/', first + 1);
    if (second == std::string::npos || rest.find('/', second + 1) != std::string::npos) {
        return std::nullopt;
    }
    const auto z = component(rest.substr(0, first));
    const auto x = component(rest.substr(first + 1, second - first - 1));
    const auto y = component(rest.substr(second + 1));
    // The zoom is bounded before it is used as a shift, which keeps 1 << z within an int. Zoom 3
    // has 8 tiles a side, so x and y run from 0 to 7.
    if (!z || !x || !y || *z > 22 || *x >= (1 << *z) || *y >= (1 << *z)) {
        return std::nullopt;
    }
    return Tile{*z, *x, *y};
}

// The picture depends on the tile's numbers alone, so the same tile gives the same image each
// time, and no lock is needed.
std::string TileService::renderPng(const Tile &tile)
{
    const int size = tilePixels;
    std::vector<std::uint8_t> rgb(std::size_t(size) * size * 3);
    // Tiles alternate like a chessboard: a step of one in x or y flips the parity, so neighbours
    // differ in colour and misplaced tiles show on the map.
    const bool even = (tile.x + tile.y) % 2 == 0;
    const std::uint8_t background[3] = {std::uint8_t(even ? 0xF2 : 0xE4), std::uint8_t(even ? 0xEF : 0xEC),
                                        std::uint8_t(even ? 0xE9 : 0xF4)};
    const std::uint8_t ink[3] = {0x35, 0x4A, 0x6B};
    const auto paint = [&](int x, int y, const std::uint8_t *colour) {
        // There is no bounds check, so callers must keep x and y within the tile.
        std::uint8_t *pixel = &rgb[(std::size_t(y) * size + x) * 3];
        pixel[0] = colour[0];
        pixel[1] = colour[1];
        pixel[2] = colour[2];
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool border = x < 4 || y < 4 || x >= size - 4 || y >= size - 4;
            paint(x, y, border ? ink : background);
        }
    }
    const std::string label =
        std::to_string(tile.z) + "/" + std::to_string(tile.x) + "/" + std::to_string(tile.y);
    // A character takes 6 columns, 5 for the glyph and 1 for the gap. At a size of 512, "3/4/2"
    // would allow 472 / 30 = 15, which is capped at 10, while "22/4194303/4194303" gets 472 / 108
    // = 4.
    const int scale = std::max(2, std::min(10, (size - 40) / int(label.size() * 6)));
    // The last character needs no gap after it, so one scale is given back to centre what is
    // visible. Five characters at scale 10 are 290 pixels wide and start at 111 in a tile of 512.
    const int left = (size - int(label.size()) * 6 * scale + scale) / 2;
    const int top = (size - 7 * scale) / 2;
    for (std::size_t i = 0; i < label.size(); ++i) {
        const auto &rows = glyph(label[i]);
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                if (rows[row][column] != '1') {
                    continue;
                }
                // Each dot of the glyph becomes a square of scale by scale pixels.
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) {
                        paint(left + (int(i) * 6 + column) * scale + dx, top + row * scale + dy, ink);
                    }
                }
            }
        }
    }
    return encodePng(rgb, size, size);
}

HttpReply TileService::handle(const httplib::Request &request)
{
    if (request.method != "GET") {
        return jsonReply(405, QJsonObject{{"message", "Method Not Allowed"}});
    }
    const std::optional<Tile> tile = parsePath(request.path);
    {
        // Requests are counted before the token is checked, so the statistics also show those
        // refused with 401. The lock ends before the picture is drawn, so that drawing does not
        // hold up other requests.
        const std::lock_guard lock(m_mutex);
        if (tile) {
            ++m_requests[std::to_string(tile->z) + "/" + std::to_string(tile->x) + "/" +
                         std::to_string(tile->y)];
        }
        // The user agent is noted even when the path names no valid tile.
        m_userAgents.insert(request.get_header_value("User-Agent"));
    }
    const std::string token = queryValue(queryParams(request.target), "access_token");
    // The test for an empty token comes first, so a service set up with an empty one accepts
    // nobody.
    if (token.empty() || !crypto::constantTimeEquals(token, m_accessToken)) {
        return jsonReply(401, QJsonObject{{"message", "Not Authorized - Invalid Token"}});
    }
    // This comes after the token check, so a bad path with a wrong token answers 401 and not 404.
    if (!tile) {
        return jsonReply(404, QJsonObject{{"message", "Tile not found"}});
    }
    HttpReply reply;
    reply.status = 200;
    reply.contentType = "image/png";
    reply.body = renderPng(*tile);
    reply.headers.emplace_back("Cache-Control", "max-age=3600");
    return reply;
}

HttpReply TileService::stats() const
{
    // Both collections are read under one lock, so the counts and the user agents belong to the
    // same moment. The keys have the form "z/x/y", as in the tile's label.
    const std::lock_guard lock(m_mutex);
    QJsonObject requests;
    for (const auto &[key, count] : m_requests) {
        requests.insert(QString::fromStdString(key), count);
    }
    QJsonArray agents;
    for (const std::string &agent : m_userAgents) {
        agents.append(QString::fromStdString(agent));
    }
    return jsonReply(200, QJsonObject{{"requests", requests}, {"userAgents", agents}});
}

// Clears what stats() reports; the access token stays as it was.
void TileService::reset()
{
    const std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_userAgents.clear();
}

} // namespace devbackend
