#!/usr/bin/env python3
"""Writes small seeds whose cost once grew with the square of their size: the readers must answer
them at once, and the fuzz runs start from them so that the next such input is near.
Usage: fuzz/makeCostlySeeds.py   (adds or rewrites these files only, in fuzz/corpus/<target>/)

- soundFontFuzz, soundFontFileFuzz: presets.sf2, one preset whose one zone names one instrument
  3000 times, that instrument naming one sample 3000 times (9 million zone pairs from 24 KB);
  generators.sf2, the same preset over an instrument of 3000 generators and no sample.
- midiFileFuzz: tracks.mid, 16384 tracks of one note each (a quarter of the 65535 tracks that took
  seconds: every mutation of the seed is replayed in the test build), every note at its own tick
  (the track number), each track ending at its length.
- bodyRecordsFuzz: chainedBones, a body of 2048 bones (37 KB), each below the one before and each
  turning: every turning bone's walk turned all the bones after it (a body of 8192 took more than half
  a second for each of its poses); such a body now has more bones than bone numbers and is not drawn.
"""
import os, struct

here = os.path.dirname(os.path.abspath(__file__))


def chunk(cid, data):
    return cid + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def riff_list(kind, name, parts):
    return chunk(kind, name + b"".join(parts))


def soundfont(instrument_generators):
    pcm = struct.pack("<8h", 0, 8000, 16000, 8000, 0, -8000, -16000, -8000)
    phdr = struct.pack("<20sHHHIII", b"many", 0, 0, 0, 0, 0, 0) + struct.pack("<20sHHHIII", b"EOP", 0, 0, 1, 0, 0, 0)
    pgen = struct.pack("<Hh", 41, 0) * 3000
    pbag = struct.pack("<HH", 0, 0) + struct.pack("<HH", len(pgen) // 4, 0)
    inst = struct.pack("<20sH", b"one", 0) + struct.pack("<20sH", b"EOI", 1)
    ibag = struct.pack("<HH", 0, 0) + struct.pack("<HH", len(instrument_generators) // 4, 0)
    shdr = (struct.pack("<20sIIIIIBbHH", b"tone", 0, 8, 0, 8, 22050, 60, 0, 0, 1) +
            struct.pack("<20sIIIIIBbHH", b"EOS", 0, 0, 0, 0, 0, 0, 0, 0, 0))
    mod = bytes(10)
    pdta = [chunk(b"phdr", phdr), chunk(b"pbag", pbag), chunk(b"pmod", mod), chunk(b"pgen", pgen + bytes(4)),
            chunk(b"inst", inst), chunk(b"ibag", ibag), chunk(b"imod", mod),
            chunk(b"igen", instrument_generators + bytes(4)), chunk(b"shdr", shdr)]
    info = [chunk(b"ifil", struct.pack("<HH", 2, 1)), chunk(b"INAM", b"costly\0\0")]
    return riff_list(b"RIFF", b"sfbk", [riff_list(b"LIST", b"INFO", info),
                                         riff_list(b"LIST", b"sdta", [chunk(b"smpl", pcm + bytes(92))]),
                                         riff_list(b"LIST", b"pdta", pdta)])


def midi_of_tracks(count):
    out = b"MThd" + struct.pack(">IHHH", 6, 1, count, 96)
    for t in range(count):
        delta = bytes([t & 0x7F])
        while t > 0x7F:
            t >>= 7
            delta = bytes([0x80 | t & 0x7F]) + delta
        body = delta + bytes([0x90, 60, 100])  # ends at its length
        out += b"MTrk" + struct.pack(">I", len(body)) + body
    return out


def body_of_chained_bones(count):
    out = bytes([0])  # the fuzz target's game byte: the first game
    out += struct.pack("<H6hH", 2, -100, 100, -100, 100, -100, 100, 0)  # flags: bones; box; no work area
    out += struct.pack("<H3h", 1, 0, 0, 100)  # one point
    out += struct.pack("<H", count) + b"".join(struct.pack("<H", 16 * i) for i in range(count))
    for i in range(count):
        parent = 255 if i == 0 else (i - 1) & 255
        out += struct.pack("<3hBBh3h", 0, 1, 0, parent, i & 255, 0, 0, 16, 0)
    return out + struct.pack("<H", 0)  # no primitives


def write(target, name, data):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


for target in ("soundFontFuzz", "soundFontFileFuzz"):
    write(target, "presets.sf2", soundfont(struct.pack("<Hh", 53, 0) * 3000))
    write(target, "generators.sf2", soundfont(struct.pack("<Hh", 48, 10) * 3000))
write("midiFileFuzz", "tracks.mid", midi_of_tracks(16384))
write("bodyRecordsFuzz", "chainedBones", body_of_chained_bones(2048))
