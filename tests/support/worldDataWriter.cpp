// Test writer of the world's data files; the byte layouts follow the files as the games ship them.
#include "support/worldDataWriter.h"

#include "support/hex.h"
#include "support/littleEndian.h"
#include "support/pakWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// A box takes 16 bytes behind the 2 of the count, so a list of two is 34 bytes. An empty list
// still writes its count of 0.
void putBoxes(std::vector<uint8_t>& out, const std::vector<FixtureBox>& boxes) {
    put16(out, int(boxes.size()));
    for (const FixtureBox& b : boxes)
        for (int v : b)
            put16(out, v);
}

void putRects(std::vector<uint8_t>& out, const std::vector<FixtureRect>& rects) {
    put16(out, int(rects.size()));
    for (const FixtureRect& r : rects)
        for (int16_t v : r)
            put16(out, v);
}

// The row size has to match what cameraRecordBytes fills in: six words for game 0, eight for games
// 1 to 3. Game 4 has three more words, which stay 0.
size_t viewBytes(int game) { return game == 0 ? 12 : game == 4 ? 22 : 16; }

template <typename T> std::string list(const T& values) {
    std::string s = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        s += i ? "," : "";
        s += std::to_string(values[i]);
    }
    return s + "]";
}

// Each element becomes JSON through the given function, so calls can nest. list is a template and
// can't be passed by its bare name, hence the small lambdas round it.
template <typename T, typename F> std::string listOf(const T& values, F each) {
    std::string s = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        s += i ? "," : "";
        s += each(values[i]);
    }
    return s + "]";
}

std::string pointsJson(const std::vector<std::array<int16_t, 2>>& points) {
    return listOf(points, [](const std::array<int16_t, 2>& p) { return list(p); });
}

// The first game's mask block, when the view has one.
std::string polygonMasksJson(const FixtureView& v) {
    // An absent block gives no key at all, a block without masks an empty array, so the two cases
    // stay apart in the JSON.
    if (!v.polygonMasks)
        return "";
    return ",\"polygonMasks\":" + listOf(*v.polygonMasks, [](const FixturePolygonMask& m) {
               return "{\"zones\":" + listOf(m.zones, [](const FixtureRect& r) { return list(r); }) +
                      ",\"polygons\":" + listOf(m.polygons, pointsJson) + "}";
           });
}

} // namespace

// The record opens with two offset words, written as 0 and filled in once the lists' places are
// known. With two cameras the head is 4 + 6 + 2 + 4 = 16 bytes, so the hard boxes start at 16; one
// hard box takes 18 bytes and puts the zones at 34.
std::vector<uint8_t> roomRecordBytes(const FixtureRoom& room) {
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, 0);
    for (int16_t v : room.world)
        put16(out, v);
    put16(out, int(room.cameras.size()));
    for (uint16_t c : room.cameras)
        put16(out, c);
    set16(out, 0, int(out.size()));
    putBoxes(out, room.hard);
    set16(out, 2, int(out.size()));
    putBoxes(out, room.zones);
    return out;
}

// Writes the head, then one fixed-size row per view, then the blocks the rows point to, view after
// view. The nine values and the count take 20 bytes, so with two views of game 1 the rows end at
// 20 + 2 * 16 = 52 and the first block starts there. The rows' offsets count from the record's
// start and are 16-bit, so blocks have to begin below 65536.
std::vector<uint8_t> cameraRecordBytes(const FixtureCamera& camera, int game) {
    std::vector<uint8_t> out;
    for (int16_t v : camera.values)
        put16(out, v);
    put16(out, int(camera.views.size()));
    const size_t rows = out.size();
    // Reserves the rows zeroed: the offsets are known only once the blocks behind them are
    // written, and bytes that no field fills stay 0.
    out.resize(rows + camera.views.size() * viewBytes(game), 0);
    for (size_t j = 0; j < camera.views.size(); ++j) {
        const FixtureView& v = camera.views[j];
        // An offset left at 0 tells that the view has no such block; no block can start there, as
        // the record's head does.
        int maskAt = 0, animAt = 0, visAt = 0;
        if (game != 0) {
            maskAt = int(out.size());
            put16(out, int(v.masks.size()));
            for (const auto& mask : v.masks)
                putRects(out, mask);
        }
        if (game == 0 && v.polygonMasks) {
            maskAt = int(out.size());
            put16(out, int(v.polygonMasks->size()));
            // The polygons come after the zones of all the masks, so the places of the offset
            // words are kept for a second pass.
            std::vector<size_t> offsetAt;
            for (const FixturePolygonMask& mask : *v.polygonMasks) {
                put16(out, int(mask.zones.size()));
                offsetAt.push_back(out.size());
                put16(out, 0);
                for (const FixtureRect& r : mask.zones)
                    for (int16_t c : r)
                        put16(out, c);
            }
            for (size_t m = 0; m < v.polygonMasks->size(); ++m) {
                // Counted from the mask block's start, not the record's. A single mask with one
                // zone gives 2 + 2 + 2 + 8 = 14, wherever the block lies.
                set16(out, offsetAt[m], int(out.size()) - maskAt);
                const auto& polygons = (*v.polygonMasks)[m].polygons;
                put16(out, int(polygons.size()));
                for (const auto& polygon : polygons) {
                    put16(out, int(polygon.size()));
                    for (const auto& point : polygon) {
                        put16(out, point[0]);
                        put16(out, point[1]);
                    }
                }
            }
        }
        // Written for every game, even as a lone count of 0, so this offset is never 0.
        const int zoneAt = int(out.size());
        put16(out, int(v.polygons.size()));
        for (const auto& polygon : v.polygons) {
            put16(out, int(polygon.size()));
            for (const auto& point : polygon) {
                put16(out, point[0]);
                put16(out, point[1]);
            }
        }
        if (game != 0 && !v.animZones.empty()) {
            animAt = int(out.size());
            put16(out, int(v.animZones.size()));
            for (const auto& rects : v.animZones)
                putRects(out, rects);
        }
        if (game != 0 && !v.visibility.empty()) {
            visAt = int(out.size());
            putRects(out, v.visibility);
        }
        const size_t row = rows + j * viewBytes(game);
        set16(out, row, v.room);
        set16(out, row + 2, maskAt);
        set16(out, row + 4, zoneAt);
        // Game 0 has no words for animation zones and visibility, so its light follows the zone
        // offset directly.
        const size_t lightAt = game == 0 ? row + 6 : row + 10;
        if (game != 0) {
            set16(out, row + 6, animAt);
            set16(out, row + 8, visAt);
        }
        for (int k = 0; k < 3; ++k)
            set16(out, lightAt + size_t(k) * 2, v.light[size_t(k)]);
    }
    return out;
}

// The table's size is known up front, so records are appended while their offsets, low byte first,
// are filled in. Two records, the first of 10 bytes, give the offsets 8 and 18; the first offset
// divided by 4 is the number of records. No records give no bytes.
std::vector<uint8_t> offsetTableBytes(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> out(records.size() * 4);
    for (size_t i = 0; i < records.size(); ++i) {
        const uint32_t at = uint32_t(out.size());
        for (int k = 0; k < 4; ++k)
            out[i * 4 + size_t(k)] = uint8_t(at >> (8 * k));
        out.insert(out.end(), records[i].begin(), records[i].end());
    }
    return out;
}

// The has flags decide whether a file exists, not the lists: a flag set with an empty list still
// makes the file.
std::map<std::string, std::vector<uint8_t>> worldDataFiles(const WorldDataSpec& spec) {
    std::map<std::string, std::vector<uint8_t>> files;
    if (spec.hasObjects) {
        std::vector<uint8_t>& out = files["OBJETS.OBR"];
        put16(out, int(spec.objects.size()));
        for (const auto& object : spec.objects)
            for (int16_t w : object)
                put16(out, w);
    }
    if (spec.hasVars) {
        std::vector<uint8_t>& out = files["VARS.OBR"];
        for (int16_t w : spec.vars)
            put16(out, w);
    }
    if (spec.hasDefines) {
        std::vector<uint8_t>& out = files["DEFINES.OBR"];
        // High byte first, the other way round from the words of the other files: 258 is written
        // as 1, 2.
        for (int16_t w : spec.defines) {
            out.push_back(uint8_t(uint16_t(w) >> 8));
            out.push_back(uint8_t(w & 0xFF));
        }
    }
    char name[32];
    for (const FixtureFloor& floor : spec.floors) {
        std::vector<std::vector<uint8_t>> roomRecords, cameraRecords;
        for (const FixtureRoom& room : floor.rooms)
            roomRecords.push_back(roomRecordBytes(room));
        for (const FixtureCamera& camera : floor.cameras)
            cameraRecords.push_back(cameraRecordBytes(camera, spec.game));
        // Either one archive with the rooms' table added first and the cameras' second, or two
        // archives with an entry per record. The records' own bytes are the same in both layouts.
        if (floor.etage) {
            PakWriter pak;
            pak.addStored(offsetTableBytes(roomRecords));
            pak.addStored(offsetTableBytes(cameraRecords));
            std::snprintf(name, sizeof name, "ETAGE%02d.PAK", floor.number);
            files[name] = pak.bytes();
        } else {
            PakWriter roomsPak, camerasPak;
            for (const auto& r : roomRecords)
                roomsPak.addStored(r);
            for (const auto& c : cameraRecords)
                camerasPak.addStored(c);
            std::snprintf(name, sizeof name, "SAL%02d.PAK", floor.number);
            files[name] = roomsPak.bytes();
            std::snprintf(name, sizeof name, "CAMSAL%02d.PAK", floor.number);
            files[name] = camerasPak.bytes();
        }
        for (const auto& [camera, bytes] : floor.lights) {
            std::snprintf(name, sizeof name, "LGHT%02d%02d.GRD", floor.number, camera);
            files[name] = bytes;
        }
    }
    return files;
}

void writeWorldData(const WorldDataSpec& spec, const std::string& folder) {
    for (const auto& [name, bytes] : worldDataFiles(spec)) {
        // The folder has to exist, since a stream creates only the file. Each file is closed at
        // the end of its turn of the loop.
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

std::string toJson(const WorldDataSpec& spec) {
    std::ostringstream j;
    auto rect = [](const FixtureRect& r) { return list(r); };
    auto rects = [&](const std::vector<FixtureRect>& rs) { return listOf(rs, rect); };
    auto box = [](const FixtureBox& b) { return list(b); };
    j << "{\"game\":" << spec.game;
    if (spec.hasObjects)
        j << ",\"objects\":" << listOf(spec.objects, [](const std::vector<int16_t>& o) { return list(o); });
    if (spec.hasVars)
        j << ",\"vars\":" << list(spec.vars);
    if (spec.hasDefines)
        j << ",\"defines\":" << list(spec.defines);
    j << ",\"floors\":" << listOf(spec.floors, [&](const FixtureFloor& f) {
        std::string s = "{\"number\":" + std::to_string(f.number) + ",\"layout\":\"" + (f.etage ? "etage" : "separate") + "\"";
        s += ",\"rooms\":" + listOf(f.rooms, [&](const FixtureRoom& r) {
                 return "{\"world\":" + list(r.world) + ",\"cameras\":" + list(r.cameras) + ",\"hard\":" + listOf(r.hard, box) +
                        ",\"zones\":" + listOf(r.zones, box) + "}";
             });
        s += ",\"cameras\":" + listOf(f.cameras, [&](const FixtureCamera& c) {
                 return "{\"values\":" + list(c.values) + ",\"views\":" +
                        listOf(c.views,
                               [&](const FixtureView& v) {
                                   return "{\"room\":" + std::to_string(v.room) + ",\"light\":" + list(v.light) +
                                          ",\"masks\":" + listOf(v.masks, rects) + ",\"polygons\":" +
                                          listOf(v.polygons,
                                                 [](const std::vector<std::array<int16_t, 2>>& p) {
                                                     return listOf(p, [](const std::array<int16_t, 2>& pt) { return list(pt); });
                                                 }) +
                                          ",\"animZones\":" + listOf(v.animZones, rects) +
                                          ",\"visibility\":" + rects(v.visibility) + polygonMasksJson(v) + "}";
                               }) +
                        "}";
             });
        s += ",\"lights\":{";
        bool first = true;
        // JSON keys have to be strings, so the camera numbers are quoted. The map gives them in
        // ascending order, which keeps the text the same for equal specs.
        for (const auto& [camera, bytes] : f.lights) {
            s += std::string(first ? "" : ",") + "\"" + std::to_string(camera) + "\":\"" + hex(bytes) + "\"";
            first = false;
        }
        return s + "}}";
    });
    j << "}";
    return j.str();
}

// Words not set below stay 0, among them the 27th that games other than 0 have. The numbers are
// cut to 16 bits, so they have to lie within -32768 to 32767.
std::vector<int16_t> objectWords(int game, int floor, int room, int x, int y, int z) {
    std::vector<int16_t> w(game == 0 ? 26 : 27, 0);
    w[0] = -1; // actorIndex
    w[1] = -1; // body
    w[8] = int16_t(x);
    w[9] = int16_t(y);
    w[10] = int16_t(z);
    w[14] = int16_t(floor);
    w[15] = int16_t(room);
    w[16] = 1;  // lifeMode: whole floor (games 0 and 1: same room)
    w[17] = -1; // life
    w[18] = -1; // stageLife
    w[19] = -1; // anim
    w[22] = -1; // animInfo
    w[24] = -1; // trackNumber
    return w;
}
