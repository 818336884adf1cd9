#!/usr/bin/env python3
"""Prints the constants of tests/recording/real_recordings_test.cpp (kFiles) from the bytes of
the real recordings alone, with Python's struct module: no ABF library and none of the program's
code. Run it on the test data folder and compare with the table in the test:

    scripts/real_recording_constants.py ../shared/testdata/abf

Per file: channel count, per-channel interval (ms), frame length and count with the defaults
(a sweep per frame for episodic files; 2048-sample frames for gap-free files, the last one
short),
units of the first sampled channel, samples 0..4 and frameLength..frameLength+2 of that channel
in user units (computed in double precision; the test compares to 1e-4 relative), the channel's
sample count and its last sample.

ABF 1.x fields are read at their header offsets; a header shorter than 6144 bytes (version below
1.6) has no telegraph arrays, which then take the defaults (off, gain 1) unless the autosample
block names a channel. ABF 2 fields come from the section map, the protocol record, the ADC
records, the strings section and the data section.
"""
import struct
import sys
from pathlib import Path

FILES = [
    "05210017_vc_abf1.abf", "171116sh_0020_gapfree_abf183.abf", "171116sh_0020_saved.abf",
    "17o05026_vc_stim_gapfree_abf183.abf", "File_axon_2.abf", "f1.abf", "f1_saved.abf",
    "invalidDate-abf1.abf", "multichannelAbf1WithTags.abf", "171116sh_0020.abf",
    "17o05026_vc_stim.abf", "File_axon_1.abf", "File_axon_7.abf", "invalidDate-abf2.abf",
]
REQUESTED_FRAME = 2048
def at(data, fmt, offset):
    return struct.unpack_from("<" + fmt, data, offset)[0]


def abf1(data):
    version = at(data, "f", 4)
    long_header = version >= 1.6
    h = {
        "mode": at(data, "h", 8),
        "acq_length": at(data, "i", 10),
        "episodes": at(data, "i", 16),
        "data_block": at(data, "i", 40),
        "data_format": at(data, "h", 100),
        "channels": at(data, "h", 120),
        "interval_us": at(data, "f", 122),  # of the interleaved stream
        "samples_per_episode": at(data, "i", 138),
        "adc_range": at(data, "f", 244),
        "resolution": at(data, "i", 252),
        "sequence": [at(data, "h", 410 + 2 * i) for i in range(16)],
    }
    c = h["sequence"][0]
    h["units"] = data[602 + 8 * c:610 + 8 * c].decode("latin-1").strip()
    h["programmable_gain"] = at(data, "f", 730 + 4 * c)
    h["scale_factor"] = at(data, "f", 922 + 4 * c)
    h["instrument_offset"] = at(data, "f", 986 + 4 * c)
    h["signal_gain"] = at(data, "f", 1050 + 4 * c)
    h["signal_offset"] = at(data, "f", 1114 + 4 * c)
    h["signal_type"] = at(data, "h", 1410)
    if long_header:
        telegraph = at(data, "h", 4512 + 2 * c)
        addit_gain = at(data, "f", 4576 + 4 * c)
    else:
        telegraph, addit_gain = 0, 1.0
        auto_enable, auto_adc = at(data, "h", 262), at(data, "h", 264)
        if auto_enable != 0 and auto_adc == c:
            telegraph, addit_gain = auto_enable, at(data, "f", 268)
    h["addit_gain"] = addit_gain if telegraph != 0 else 1.0
    h["data_start"] = h["data_block"] * 512
    h["channel_interval_ms"] = h["interval_us"] * h["channels"] / 1000.0
    return h


def abf2(data):
    def section(k):
        return struct.unpack_from("<IIq", data, 76 + 16 * k)

    protocol = section(0)[0] * 512
    adc_block, adc_bytes, adc_count = section(1)
    strings_block = section(9)[0] * 512
    data_block, _, data_count = section(10)
    record = adc_block * 512  # the first sampled channel
    strings = data[strings_block + 44:].split(b"\0")
    units_index = at(data, "i", record + 78)
    units = strings[units_index - 1].decode("latin-1") if units_index > 0 else ""
    telegraph = at(data, "h", record + 2)
    h = {
        "mode": at(data, "h", protocol),
        "acq_length": data_count,
        "episodes": at(data, "I", 12),
        "data_format": at(data, "H", 30),
        "channels": adc_count,
        "samples_per_episode": at(data, "i", protocol + 22),
        "adc_range": at(data, "f", protocol + 110),
        "resolution": at(data, "i", protocol + 118),
        "signal_type": at(data, "h", protocol + 138),
        "units": units[:8].strip(),
        "programmable_gain": at(data, "f", record + 28),
        "scale_factor": at(data, "f", record + 40),
        "instrument_offset": at(data, "f", record + 44),
        "signal_gain": at(data, "f", record + 48),
        "signal_offset": at(data, "f", record + 52),
        "addit_gain": at(data, "f", record + 6) if telegraph != 0 else 1.0,
        "data_start": data_block * 512,
    }
    h["channel_interval_ms"] = at(data, "f", protocol + 2) / 1000.0
    return h


def user_values(data, h):
    """The first sampled channel in user units (16-bit data scaled, real data as stored)."""
    n = h["channels"]
    count = h["acq_length"] // n
    if h["data_format"] == 1:
        raw = struct.unpack_from("<%df" % (count * n), data, h["data_start"])
        return [raw[k * n] for k in range(count)]
    gain = h["scale_factor"] * h["programmable_gain"] * h["addit_gain"]
    if h["signal_type"] != 0:
        gain *= h["signal_gain"]
    if gain == 0:
        gain = 1.0
    factor = h["adc_range"] / gain / h["resolution"]
    shift = h["instrument_offset"] - (h["signal_offset"] if h["signal_type"] != 0 else 0.0)
    raw = struct.unpack_from("<%dh" % (count * n), data, h["data_start"])
    return [raw[k * n] * factor + shift for k in range(count)]


def constants(path):
    data = Path(path).read_bytes()
    h = abf2(data) if data[:4] == b"ABF2" else abf1(data)
    values = user_values(data, h)
    samples = len(values)
    if h["mode"] == 5:
        length, count = h["samples_per_episode"] // h["channels"], h["episodes"]
    else:
        length = min(REQUESTED_FRAME, samples)
        count = (samples + length - 1) // length  # the last frame may be short
    return {
        "channels": h["channels"], "interval": h["channel_interval_ms"], "length": length,
        "count": count, "units": h["units"], "first": values[:5],
        "two": values[length:length + 3], "samples": samples, "last": values[-1],
    }


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "../shared/testdata/abf")
    for name in FILES:
        c = constants(folder / name)
        floats = lambda xs: ", ".join("%.9gf" % x for x in xs)
        print('    {"%s",\n     %d,\n     %.6g,\n     %d,\n     %d,\n     "%s",\n     {%s},\n'
              '     {%s},\n     %d,\n     %.9g},' % (
                  name, c["channels"], c["interval"], c["length"], c["count"], c["units"],
                  floats(c["first"]), floats(c["two"]), c["samples"], c["last"]))


if __name__ == "__main__":
    main()
