// The map tile path of the tile service, for tests and local runs:
// GET /styles/v1/mapbox/streets-v12/tiles/256/<z>/<x>/<y>@2x?access_token=<token>
// answers a generated 512-pixel PNG showing z/x/y (401 without the right
// token, 404 for a tile that does not exist) and records, per tile, how many
// requests came and which User-Agents they carried. Faults come from the
// control endpoint like any other path's.
#pragma once

#include "http_reply.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace devbackend {

class TileService {
public:
    static constexpr const char *pathPrefix = "/styles/v1/mapbox/streets-v12/tiles/256/";
    static constexpr int tilePixels = 512;

    explicit TileService(std::string accessToken);

    static bool isTilePath(const std::string &path);
    HttpReply handle(const httplib::Request &request);

    // {"requests": {"z/x/y": count}, "userAgents": [...]} (GET /__control/tiles).
    HttpReply stats() const;
    void reset();

    struct Tile {
        int z;
        int x;
        int y;
    };
    // The tile a path names; nothing for another path or a tile outside the world.
    static std::optional<Tile> parsePath(const std::string &path);
    // A 512-pixel PNG: a light square with a border and "z/x/y" in large digits.
    static std::string renderPng(const Tile &tile);

private:
    std::string m_accessToken;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_requests;
    std::set<std::string> m_userAgents;
};

} // namespace devbackend
