#!/usr/bin/env python3
"""Writes the seeds of the fuzz targets that read whole folders or command lines, from the fixture
writers of tools/fixtures (PAK archives, world data, ZIP archives) and xorriso for CD images.
Usage: fuzz/makeSeeds.py   (rewrites fuzz/corpus/<target>/ of those targets)

A folder seed is the form fuzz/fuzzFolder.h reads: for each file [name length: 1 byte][name]
[size: 3 bytes LE][bytes], after the target's own leading bytes (a game number and the like).
"""
import json, os, shutil, struct, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "tools", "fixtures")
sys.path.insert(0, fixtures)
from pakWriter import pak_bytes  # noqa: E402
from bodyAnimation import animation_bytes, body_bytes  # noqa: E402
from spriteBank import make_bank  # noqa: E402


def bundle(files):
    out = b""
    for name, data in files.items():
        n = name.encode()
        out += bytes([len(n)]) + n + struct.pack("<I", len(data))[:3] + data
    return out


def folder_files(folder):
    files = {}
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            files[os.path.relpath(path, folder).replace(os.sep, "/")] = open(path, "rb").read()
    return files


def stored(*entries):
    return pak_bytes({"entries": [{"data": e.hex()} for e in entries]})


def write_seeds(target, seeds):
    folder = os.path.join(here, "corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def zip_of(files, extra=()):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in")
        for name, data in files.items():
            path = os.path.join(src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "wb").write(data)
        out = os.path.join(tmp, "out.zip")
        subprocess.run([sys.executable, os.path.join(fixtures, "zipWriter.py"), out, src, *extra], check=True)
        return open(out, "rb").read()


def iso_of(files):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in")
        for name, data in files.items():
            path = os.path.join(src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "wb").write(data)
        out = os.path.join(tmp, "out.iso")
        subprocess.run(["xorriso", "-as", "mkisofs", "-quiet", "-o", out, src], check=True,
                       stderr=subprocess.DEVNULL)
        data = open(out, "rb").read().rstrip(b"\0")  # the padding after the last file is not needed
        return data + bytes(-len(data) % 2048)


def world_files(spec):
    with tempfile.TemporaryDirectory() as tmp:
        desc = os.path.join(tmp, "spec.json")
        json.dump(spec, open(desc, "w"))
        out = os.path.join(tmp, "out")
        subprocess.run([sys.executable, os.path.join(fixtures, "worldData.py"), "write", desc, out], check=True)
        return folder_files(out)


# The start of a game: constants, priorities, the resource archive (font, sprites, palette, the
# fifth game's shade table at entry 54).
font = bytes([32, 0, 7, 1, 0, 0, 0, 8, 0, 0])
resources = [bytes(4), font, font, bytes([0x20]) * 768, bytes(4), font]
resources_orvane = resources + [bytes(4)] * 48 + [bytes(range(256)) * 64]
resources_veld2 = resources + [bytes(4)] * 53 + [bytes([7]) * 768]
start = {}
for game, pak in [(0, resources), (1, resources), (2, resources_veld2), (3, resources), (4, resources_orvane)]:
    start["game%d" % game] = bytes([game]) + bundle({
        "DEFINES.OBR": struct.pack(">70h", *range(70)),
        "PRIORITY.OBR": bytes([1, 2, 3, 4]),
        "OBR_RESS.PAK": stored(*pak),
        "OBJETS.OBR": struct.pack("<h", 2) + struct.pack("<27h", -1, *range(26)) * 2,
        "VARS.OBR": struct.pack("<4h", 1, 2, 3, 4),
    })
write_seeds("startOfGameResourcesFuzz", start)

# Floors: an ETAGE floor, a separate floor (rooms and cameras one entry each) with lights.
room = {"world": [0, 0, 0], "cameras": [0], "hard": [[-100, 100, -50, 0, -100, 100, 0, 0]],
        "zones": [[-10, 10, -10, 10, -10, 10, 1, 9]]}
camera = {"values": [0, 0, 0, 0, 0, 0, 1000, 160, 100],
          "views": [{"room": 0, "light": [1, 2, 3], "masks": [[[0, 0, 10, 10]]], "polygons": [[[0, 0], [10, 0], [10, 10]]],
                     "animZones": [[[0, 0, 5, 5]]], "visibility": [[0, 0, 20, 20]]}]}
floors = {}
for game in range(5):
    for layout in ("etage", "separate"):
        if game == 4 and layout == "etage":
            continue
        spec = {"game": game, "floors": [{"number": 0, "layout": layout, "rooms": [room, room],
                                          "cameras": [camera], "lights": {"0": "0100020003000400"}}]}
        floors["%s%d" % (layout, game)] = bytes([game]) + bundle(world_files(spec))
write_seeds("floorArchivesFuzz", floors)

# Game detection: the Windows edition's camera header, store installations, CD images.
camera_header = struct.pack("<III", 0, 12, 0) + struct.pack("<III", 4, 100, 0)
detection = {
    "windowsEdition": bundle({"CAMERA00.PAK": camera_header + bytes(32)}),
    "storeOrvane": bundle({"goggame-4702283519.info": b"{}", "PURSUIT.PAK": stored(b"x")}),
    "storeVeld1": bundle({"GAME.GOG": bytes(64), "GAME.CUE": b'FILE "GAME.GOG" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n',
                          "KESTOV/LISTBOD2.PAK": stored(b"x")}),
    "isoVeld2": bundle({"game.iso": iso_of({"KESTOV2/MER.PAK": stored(b"x")})}),
    "isoOrvane": bundle({"orvane.iso": iso_of({"ORVANE/PURSUIT.PAK": stored(b"x"), "ORVANE/LISTLIFE.PAK": stored(b"y")})}),
}
write_seeds("gameDetectionFuzz", detection)

# Language packs: the installed-language file, a pack folder, a ZIP pack, a CD-image pack.
texts = stored(b"@1:Hello\r\n")
languages = {
    "installed": bytes([3, 0]) + bundle({"KESTOV3.CFG": b"\x01\x00\x00\x00ENGLISH\x00"}),
    "folderPack": bytes([4, 0]) + bundle({"Languages/English/FRANCAIS.PAK": texts, "Languages/English/SAMPLES.PAK": stored(b"s"),
                                          "Languages/English/LISTLIFE.PAK": stored(b"l"), "FRANCAIS.PAK": texts}),
    "zipPack": bytes([4, 1]) + bundle({"Languages/German.language": zip_of(
        {"cd/orvane/francais.pak": texts, "cd/orvane/samples.pak": stored(b"s"), "cd/orvane/listlife.pak": stored(b"l")},
        ["--deflate", "cd/orvane/listlife.pak"])}),
    "cdPack": bytes([2, 0]) + bundle({"Languages/english.iso": iso_of({"KESTOV3/ENGLISH.PAK": texts})}),
}
write_seeds("languagePacksFuzz", languages)

# The game-files check: archives, data files, saves, an executable, and a CD image.
walk = {
    "folder": bytes([4]) + bundle({"PURSUIT.PAK": stored(b"x"), "DEFINES.OBR": bytes(8), "SAVE01.OBR": bytes(8),
                                   "SAVE.OBR": bytes(8), "MORROWS.EXE": b"MZ", "readme.txt": b"x", "320/OBR_RESS.PAK": stored(b"r")}),
    "image": bytes([5]) + bundle({"orvane.iso": iso_of({"ORVANE/PURSUIT.PAK": stored(b"x"), "ORVANE/320/LISTHYB.PAK": stored(b"h")})}),
}
write_seeds("gameFilesWalkFuzz", walk)

# Texture packs: stored and deflated pictures of two games' folders.
picture = bytes(range(256)) * 4
write_seeds("texturePacksFuzz", {
    "twoPacks": bundle({"hd.texture": zip_of({"Orvane/CAMERA00/000.png": picture, "Orvane/masks/a.png": picture},
                                             ["--deflate", "Orvane/masks/a.png"]),
                        "more.texture": zip_of({"Veldrake/LISTBODY/1.png": picture}, ["--folders"])}),
})

# The command line.
write_seeds("launchOptionsFuzz", {
    "gameAndLanguage": b"--game\0orvane\0--lang\0english",
    "dataFolder": b"--data\0/nowhere\0--debug\0--lang",
    "unknown": b"--game\0quest\0-opengl\0--lang\0INSTALLED",
})

# Pursuit ways: a floor's PURSUIT entry after 16 bytes of query points (from x, z, to x, z, twice).
def way_map(obstacles, areas, links, fixed):
    out = struct.pack("<iHHI", len(obstacles), len(fixed), len(areas), 0)
    for x1, z1, x2, z2 in obstacles + areas:
        out += struct.pack("<5h", x1, z1, x2, z2, 0)
    table = bytearray(256)
    for (a, b), through in links.items():
        table[a * 16 + b] = through & 0xFF
    return out + bytes(table) + b"".join(struct.pack("<hhB", x, z, tag) for x, z, tag in fixed)


wall = [(-20, -50, 20, 50)]
write_seeds("pursuitWaysFuzz", {
    "aroundWall": struct.pack("<8h", -200, 0, 200, 0, -200, 100, 200, 120) + way_map(wall, [(-4000, -4000, 4000, 4000)], {}, []),
    "twoHalves": struct.pack("<8h", 100, 100, 2500, 2000, 1500, 10, 100, 2900) + way_map(
        [(300, 300, 500, 700), (1200, 800, 1800, 1000), (2000, 100, 2100, 2600), (700, 2000, 900, 2400)],
        [(0, 0, 1400, 3000), (1600, 0, 3000, 3000), (1300, 0, 1700, 3000)], {(0, 1): 3, (1, 0): 3},
        [(295, 295, 1), (10, 10, 2)]),
    "closedCorners": struct.pack("<8h", -200, 0, 200, 0, -8192, -8192, 8192, 8192) + way_map(
        wall + [(-40, 55, 40, 300), (-40, -300, 40, -55)], [(-500, -70, 500, 70)], {}, [(-25, -55, 0)]),
})

# The streamed soundfont loader reads what the in-memory one reads: the same seeds.
shutil.copytree(os.path.join(here, "corpus", "soundFontFuzz"), os.path.join(here, "corpus", "soundFontFileFuzz"),
                dirs_exist_ok=True)

# Animation stepping: [game][body size: 2 bytes LE][body entry][animation entry], both bone forms.
def bone(kind, values, extra=(0, 0, 0)):
    return {"kind": kind, "values": list(values), "extra": list(extra)}


def posed(game, body, animation):
    b = body_bytes(body)
    return bytes([game]) + struct.pack("<H", len(b)) + b + animation_bytes(animation)


short_body = {"flags": 2, "box": [-100, 100, -2000, 0, -100, 100], "workAreaSize": 8, "points": [[0, 0, 0], [10, 20, 30]],
              "bones": [{"parent": 0, "pose": bone(0, (0, 0, 0))}, {"parent": 0, "pose": bone(1, (5, 5, 5))},
                        {"parent": 1, "pose": bone(2, (1, 1, 1))}]}
short_animation = {"longForm": False, "boneCount": 3, "frames": [
    {"duration": 4, "step": [0, 0, 100], "bones": [bone(0, (1000, 10, 0)), bone(1, (0, 5, 0)), bone(2, (3, 3, 3))]},
    {"duration": 6, "step": [10, 0, 50], "bones": [bone(0, (20, 500, 900)), bone(1, (9, 9, 9)), bone(2, (0, 0, 0))]}]}
long_body = dict(short_body, flags=10, bones=[{"parent": 0, "pose": bone(0, (0, 0, 0), (1, 2, 3))},
                                               {"parent": 0, "pose": bone(0, (0, 0, 0), (4, 5, 6))}])
long_animation = {"longForm": True, "boneCount": 2, "frames": [
    {"duration": 3, "step": [0, 0, 10], "bones": [bone(0, (1, 2, 3), (1000, 0, 0)), bone(1, (5, 5, 5))]},
    {"duration": 0, "step": [0, 0, 10], "bones": [bone(0, (1, 2, 3), (20, 0, 0)), bone(3, (5, 5, 5), (700, 0, 0))]}]}
write_seeds("animationStepFuzz", {"short": posed(0, short_body, short_animation), "long": posed(4, long_body, long_animation)})

# Camera masks: the run-length mask entries of the fixture writer's cases.
from maskRle import cases as mask_cases, entry_bytes as mask_entry  # noqa: E402
write_seeds("maskBitmapFuzz", {name: mask_entry(spec) for name, spec in mask_cases().items()})


# The first game's polygon masks: [view count][a mask-block offset per view][the camera record].
def polygon_block(masks):
    """masks: [(zones, polygons)]; a zone is 4 int16, a polygon a list of (x, y)."""
    head = struct.pack("<H", len(masks))
    heads_size = 2 + sum(4 + 8 * len(zones) for zones, _ in masks)
    body = b""
    for zones, polygons in masks:
        head += struct.pack("<HH", len(zones), heads_size + len(body))
        head += b"".join(struct.pack("<4h", *zone) for zone in zones)
        body += struct.pack("<H", len(polygons))
        for polygon in polygons:
            body += struct.pack("<H", len(polygon)) + b"".join(struct.pack("<2h", *p) for p in polygon)
    return head + body


square = [(10, 10), (60, 10), (60, 50), (10, 50)]
tip = [(100, 20), (160, 120), (40, 90)]
block0 = polygon_block([([(-100, -100, 100, 100)], [square, tip]), ([(0, 0, 5, 5), (-50, -50, 50, 50)], [tip])])
block1 = polygon_block([([(-3000, -3000, 3000, 3000)], [[(5, 195)], [(0, 0), (319, 199)]])])
record = bytes(20) + block0 + block1


def shared_block(mask_count, polygons):
    """mask_count masks of one zone, all naming the same polygons."""
    heads_size = 2 + mask_count * 12
    head = struct.pack("<H", mask_count) + (struct.pack("<HH", 1, heads_size) + struct.pack("<4h", -100, -100, 100, 100)) * mask_count
    body = struct.pack("<H", len(polygons))
    for polygon in polygons:
        body += struct.pack("<H", len(polygon)) + b"".join(struct.pack("<2h", *p) for p in polygon)
    return head + body


# Edges over the whole 16-bit range of rows: a mask of 2 polygons of 64 points, named by 20 masks
# (more polygons make each mutation of the seed slow to fill under the sanitizers, not the edges).
zigzag = [(i * 5, 32767 if i % 2 else -32768) for i in range(64)]
far_block = shared_block(20, [zigzag] * 2)
write_seeds("polygonMasksFuzz", {
    "twoViews": bytes([2]) + struct.pack("<HH", 20, 20 + len(block0)) + record,
    "oneView": bytes([1]) + struct.pack("<H", 20) + bytes(20) + block0,
    "farEdgesShared": bytes([1]) + struct.pack("<H", 20) + bytes(20) + far_block,
})

# Camera archives: the fifth game's Windows edition (a camera table, pictures, lights, masks and the
# 640 x 400 animations) and the masks of the other games.
# Pictures shorter than a picture are refused (the unit tests load whole ones); they keep the seeds
# and their mutations small.
short_picture = bytes(200)
mask_record = struct.pack("<6H", 10, 10, 20, 11, 1, 2) + struct.pack("<HBB", 1, 2, 5) + struct.pack("<HBB", 1, 0, 8)
sprite = struct.pack("<6I", 0, 0, 24, 0, 0, 36) + struct.pack("<IBB", 4, 0, 1) + struct.pack("<4h", 0, 5, 0, 0)
table = struct.pack("<6i", 1, 2, 5, 1, 0, 0)
write_seeds("cameraArchivesFuzz", {
    "windowsEdition": bytes([4]) + bundle({
        "CAMERA00.PAK": stored(table, short_picture, bytes(48), mask_record, mask_record, sprite),
        "CAMERX00.PAK": stored(table, short_picture, bytes(48), mask_record, mask_record, sprite),
        "ANIM00.PAK": stored(sprite, sprite),
    }),
    "separateMasks": bytes([4]) + bundle({
        "CAMERA00.PAK": stored(short_picture, short_picture),
        "MK000000.PAK": stored(mask_record, mask_record, mask_record),
        "MK000100.PAK": stored(mask_record),
    }),
    "maskEntries": bytes([2]) + bundle({
        "CAMERA00.PAK": stored(short_picture, short_picture),
        "MASK00.PAK": stored(mask_entry(mask_cases()["twoViews"]), mask_entry(mask_cases()["pastTheEnd"])),
        "ANIM00.PAK": stored(sprite),
    }),
})

# Special objects: kind, ticks a frame, lifetime, age, camera distance, then the particle block.
def particle_block(first, particles):
    return struct.pack("<Hh", first, len(particles)) + b"".join(struct.pack("<%dh" % len(p), *p) for p in particles)


write_seeds("specialObjectDrawingFuzz", {
    "smoke": struct.pack("<BBhhh", 0, 2, 60, 0, 1000) + particle_block(144, [(0, 0, 0), (10, -5, 3), (-10, 4, 8)]),
    "sparks": struct.pack("<BBhhh", 1, 3, 25, 0, 1000) + particle_block(16, [(10, 0, -20), (-5, 5, 5), (0, 0, -1590)]),
    "drops": struct.pack("<BBhhh", 5, 1, 18, 0, 1000) + particle_block(112, [(0, 0, 0, 3, -5, 2), (10, 0, -4, -2, -8, 1)]),
    "flame": struct.pack("<BBhhh", 2, 1, 10, 0, 1000),
    "countPastTheBlock": struct.pack("<BBhhh", 0, 1, 60, 0, 1000) + struct.pack("<Hh3h", 0, 30000, 1, 2, 3),
})

# Native script check and dump: [game][script words], scripts with every kind of operand.
def life(game, *words):
    return bytes([game]) + struct.pack("<%dh" % len(words), *words)


write_seeds("lifeScriptDumpFuzz", {
    "flowFirstGame": life(0, 25, 0, 3, 26, 1, 6, -32728, 5, -1, 49, -32768, 11, 29, 2, 4, 7, 3, 4, -32762, 9, -1, 12, 20,
                          10, -5, 12, 0),
    "expressionsFirstGame": life(0, 19, 4, 17, 17, 0, 2, 9, 15, 300, 29, 10, 2, 60, 1, 35, 6, 7, 16, 1, 2, 3, 4, -32741, 8, 9,
                                 12),
    "operandsFirstGame": life(0, 14, 1, 2, 3, 4, 5, 6, 7, 59, 1, 2, 3, 4, 5, 6, 7, 8, 9, 35, 1, 2, 3, 3, -1, 1, 12),
    "sequencesLaterGame": life(1, 97, 2, 1, 2, 3, 4, 35, 5, 6, 98, 1, 2, 3, 4, 5, 6, 7, 8, 102, -1, 1, 0, 2, -1, 3, 4, 12),
    "listsFifthGame": life(4, 19, 0, 19, 0, 5, 97, 2, -1, 1, 0, 2, 18, 1, -32730, 6, 1, 2, 12),
    "loopAndRandom": life(0, 20, 1, 4, 29, 5, 29, 6, -8, 63, 29, 3, 6, 10, -13, 0),
    "targetsFirstGame": life(0, -32767, 5, 2, 3, -32729, 3, 4, -32733, -1, 1, 19, 1, -32753, 5, 2, 41, 12),
    "jumpIntoInstruction": life(0, 10, 1, 19, 1, -1, 1, 12),
    "cutShort": life(0, 19, 1, -1),
})

# Sprite banks: [control: game in the low bits, placement][the bank].
frame_pieces = [(20, 12), (20, 12), (20, 20), (20, 20), (20, 8), (20, 8), (8, 20), (8, 20), (40, 8)]
write_seeds("spriteBankFuzz", {
    "firstGameFrame": bytes([0x50]) + make_bank(frame_pieces),
    "secondGameFrame": bytes([0x62]) + make_bank([(12, 10), (11, 9), (12, 10), (13, 11), (7, 5), (7, 6), (5, 9), (6, 9)]),
    "thirdGameSprites": bytes([0x93]) + make_bank([(3, 4), (16, 16), (1, 1)]),
    "emptySprites": bytes([0x01]) + make_bank([(0, 0), (0, 5), (5, 0)]),
    "cutShort": bytes([0x00]) + make_bank(frame_pieces)[:150],
})

# Inventory backdrops and the map: [game: even second, odd third][kind + 1][box + 40: 4 bytes]
# [folder with OBR_RESS.PAK]; pictures and the map deflated, the other entries small.
def resources_with(entries, count=49):
    listed = [{"data": entries.get(i, bytes(4)).hex(), "deflate": i in entries and len(entries[i]) > 1000}
              for i in range(count)]
    return pak_bytes({"entries": listed})


picture = bytes(0 if (x // 16 + y // 10) % 2 == 0 else 1 + (x + 2 * y) % 97 for y in range(200) for x in range(320))
palette = bytes(i % 64 for i in range(768))
sprites = make_bank([(40, 30), (50, 20), (38, 25)])
write_seeds("inventoryBackdropsFuzz", {
    "thirdGameWithMap": bytes([1, 2, 60, 140, 200, 220]) + bundle(
        {"OBR_RESS.PAK": resources_with({14: picture + palette, 18: sprites, 48: picture + palette})}),
    "secondGame": bytes([0, 1, 0, 0, 255, 255]) + bundle(
        {"OBR_RESS.PAK": resources_with({14: picture + palette, 18: sprites}, 19)}),
    "thirdGameShortEntries": bytes([3, 3, 40, 40, 39, 39]) + bundle(
        {"OBR_RESS.PAK": resources_with({16: picture[:60000], 20: sprites[:40], 48: picture})}),
    "secondGameDamagedBank": bytes([2, 3, 0, 0, 0, 0]) + bundle(
        {"OBR_RESS.PAK": resources_with({16: picture, 18: sprites[:100]}, 19)}),
})
# Sequence frames: [control: bit 0 a whole sequence entry, else bare run-length records][the bytes].
from sequenceWriter import encode, first_picture, next_picture  # noqa: E402
import random  # noqa: E402
frames_rng = random.Random(4)
frames_before = first_picture(frames_rng)
frames_after = next_picture(frames_rng, frames_before)
frames_records = encode(frames_rng, frames_before, frames_after)
write_seeds("sequenceDecoderFuzz", {
    "records": bytes([0]) + frames_records,
    "entry": bytes([1]) + struct.pack("<I", len(frames_records)) + frames_records,
    "noEnd": bytes([0]) + frames_records[:-1],
    "pastPicture": bytes([0]) + bytes([9, 0xFF, 0xFF, 7, 9, 0xFF, 0xFF, 0, 0]),
    "wholeCutShort": bytes([1]) + bytes(frames_after[:300]),
})

# Saves of the first four games: [game][save], one per layout from the save peer, with a few
# objects, held objects and actors.
from saveFile import LAYOUTS, write as write_save  # noqa: E402


def save_seed(game, layout, cvars):
    values = {"worldObjectCount": 4, "cameraTargetObject": 1, "cameraTargetActor": 0, "inHand0": 2,
              "inventoryCount0": 2, "inventory0.0": 2, "inventory0.1": 3, "gameClock": 5000, "currentMusic": 3,
              "vars": "0100020003000400", "actor0.worldObjectIndex": 1, "actor0.body": 5, "actor0.anim": 2}
    for i in range(4):
        values["object%d.actorIndex" % i] = -1
    for a in range(1, 50):
        values["actor%d.worldObjectIndex" % a] = -1
    return bytes([game]) + write_save(game, LAYOUTS[layout], cvars, values)


write_seeds("saveReaderFuzz", {
    "firstGame": save_seed(0, "veld1", 45),
    "firstGameOlder": save_seed(0, "default", 45),
    "spinOff": save_seed(1, "default", 70),
    "secondGame": save_seed(2, "veld2", 70),
    "thirdGame": save_seed(3, "veld3", 70),
})

# Videos of the fifth game: MUX files of every picture kind and Smacker files with raw and packed
# sound, from the writers of tools/fixtures; packed picture bodies from the MUX packer.
from muxWriter import pack as mux_pack  # noqa: E402


def written_video(writer, spec, suffix):
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "spec.json"), "w") as f:
            json.dump(spec, f)
        out = os.path.join(work, "video" + suffix)
        extra = [os.path.join(work, name) for name in ("frames.bin", "sound.bin", "ends.txt")] if suffix == ".MUX" else []
        subprocess.run([sys.executable, os.path.join(fixtures, writer), os.path.join(work, "spec.json"), out] + extra, check=True)
        return open(out, "rb").read()


write_seeds("muxVideoFuzz", {
    "rawKinds": written_video("muxWriter.py", {"frames": 2, "seed": 1, "rate": 0, "kinds": [0, 2]}, ".MUX"),
    "packedKinds": written_video("muxWriter.py", {"frames": 2, "seed": 2, "kinds": [4, 6], "emptyFrames": [1]}, ".MUX"),
})
write_seeds("muxUnpackFuzz", {
    "literalsAndReferences": struct.pack(">H", 300) + mux_pack(bytes(range(40)) * 3 + bytes(30) + b"abcabcabcabc"),
    "record": struct.pack(">H", 64) + bytes([4]) + struct.pack("<III", 100, 8, 4) + mux_pack(
        struct.pack("<I", 0xA0000000) + bytes([0x30, 5]) + struct.pack("<I", 0) + bytes([1, 2, 3, 4])),
})
write_seeds("smackerVideoFuzz", {
    "packedSound": written_video("smackerWriter.py", {"width": 16, "height": 8, "frames": 3, "rate": 66, "seed": 3,
                                                      "sound": "packed", "ring": True, "otherTrack": True}, ".SMK"),
    "rawSound": written_video("smackerWriter.py", {"width": 12, "height": 8, "frames": 2, "rate": -5000, "seed": 4,
                                                   "sound": "raw", "soundRate": 8000}, ".SMK"),
})
# Saves of the fifth game from its save peer: [constants count][save] for the parser, the bare file
# for the drum's header reader; a short game block keeps the seeds small.
from orvaneSaveFile import write as write_orvane_save  # noqa: E402


def orvane_seed(objects, cvars):
    values = {"worldObjectCount": objects, "cameraTargetObject": 1, "cameraTargetActor": 0, "inHand": 2,
              "inventoryCount": 2, "inventory0": 2, "inventory1": 3, "gameClock": 5000, "music": 3, "musicFlag": 1,
              "vars": "0100020003000400", "gameBlock": "00" * 16, "channel2.sample": 4, "channel2.flag": 255,
              "actor0.worldObjectIndex": 1, "actor0.body": 5, "actor0.anim": 2, "inventoryEnabled": 1}
    for i in range(objects):
        values["object%d.actorIndex" % i] = -1
    for a in range(1, 50):
        values["actor%d.worldObjectIndex" % a] = -1
    for c in range(8):
        values.setdefault("channel%d.sample" % c, -1)
    return write_orvane_save(cvars, values)


write_seeds("orvaneSaveFuzz", {
    "fewObjects": bytes([4]) + orvane_seed(4, 4),
    "splitCount": bytes([2]) + orvane_seed(353, 2),
})
write_seeds("orvaneSaveHeaderFuzz", {
    "fewObjects": orvane_seed(4, 4),
})

# Loading a save into the game: [game][folder: the world's files, a floor and the saves of slots 0
# and 1, the third game's language file of slot 0].
def load_game_seed(game, layout, cvars):
    words = 26 if game == 0 else 27
    spec = {"game": game, "objects": [[-1] + [0] * (words - 1) for _ in range(4)], "vars": [1, 2, 3, 4],
            "defines": list(range(cvars)),
            "floors": [{"number": 0, "layout": "etage", "rooms": [room, room], "cameras": [camera]}]}
    files = world_files(spec)
    files["SAVE0.OBR"] = save_seed(game, layout, cvars)[1:]
    files["SAVE1.OBR"] = save_seed(game, layout, cvars)[1:]
    if game == 3:
        files["SAVE0.LNG"] = b"ENGLISH"
    return bytes([game]) + bundle(files)


write_seeds("loadGameFuzz", {
    "firstGame": load_game_seed(0, "veld1", 45),
    "spinOff": load_game_seed(1, "default", 70),
    "secondGame": load_game_seed(2, "veld2", 70),
    "thirdGame": load_game_seed(3, "veld3", 70),
})


# Voices and CD tracks: narrator sets of voice files and of a CD image, the game's voice files in the
# folder and in its CD image, track files of the folder and of a language pack, and an audio track
# of the game's CD image from its cue sheet.
def wav_of(frames, rate=11025):
    data = bytes((i * 7) % 256 for i in range(frames))
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8) +
            b"data" + struct.pack("<I", len(data)) + data)


def voc_of(samples):
    block = bytes([1]) + struct.pack("<I", len(samples) + 2)[:3] + bytes([166, 0]) + samples
    return b"Creative Voice File\x1a" + struct.pack("<HHH", 26, 0x010A, 0x1129) + block + b"\0"


voice = voc_of(bytes(range(0, 256, 4)))
track_sheet = (b'FILE "game.iso" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n'
               b'FILE "track02.bin" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n')
write_seeds("voiceFilesFuzz", {
    "voiceFiles": bundle({"Voices/Anna/000000.VOC": voice, "Voices/Anna/000001.wav": wav_of(64), "Voices/Empty/notes.txt": b"x",
                          "000001.voc": voice, "01.wav": wav_of(300), "Languages/Pack/Track03.wav": wav_of(200)}),
    "voiceImages": bundle({"Voices/Ben/ben.iso": iso_of({"KESTOV/000000.VOC": voice, "KESTOV/000002.VOC": voice}),
                           "game.iso": iso_of({"KESTOV/000002.VOC": voice})}),
    "cdTracks": bundle({"game.iso": iso_of({"KESTOV/000001": voice}), "game.cue": track_sheet,
                        "track02.bin": bytes((i * 13) % 256 for i in range(2352 * 3))}),
})


# The screens' pictures: [game][screen][folder: the resource archive with the title's picture, body
# and palette, the hero choice's and menus' pictures and palettes, the third game's pause picture
# and map, the book's illustrations and the font; the language archive; the fifth game's textures].
def screen_resources():
    head_picture = bytes(770) + picture
    entries = {0: body_bytes(short_body), 1: palette, 2: head_picture, 7: head_picture, 9: make_bank([(20, 10), (8, 8)]),
               10: head_picture, 13: head_picture, 14: head_picture, 17: picture + palette, 47: palette,
               48: picture + palette, 59: palette}
    for entry in (1, 2, 5):
        entries.setdefault(entry, font)
    return resources_with(entries, 60)


language = stored(b"", b"#CThe book\r\n\r\n#G1 The first page, with an illustration. " * 3 + b"#P#LThe second page " * 4 +
                 b"#G0 and a last one, long enough to fill a few lines and turn. " * 8 + b"\x1a")
textures = stored(bytes(range(256)) * 4, bytes(100))
screens = {"title": 0, "heroChoice": 1, "mainMenu": 2, "pauseMenu": 3, "book": 4, "document": 5, "map": 6, "textures": 7}
write_seeds("screenPicturesFuzz", {
    name: bytes([game, screen | (0x10 if screen == 1 else 0)]) + bundle(
        {"OBR_RESS.PAK": screen_resources(), "ENGLISH.PAK": language, "TEXTURES.PAK": textures})
    for name, screen in screens.items() for game in ([3] if screen in (2, 3) else [0])
})
