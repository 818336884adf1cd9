#!/usr/bin/env python3
"""Each recording named is converted into NWB 2 (int16 with the scale as `conversion`; float32)
and into an Axon text file; the console batch runs on the ABF and on each copy, and every result
file of a copy must equal the ABF's byte for byte once the recording's own name is taken out.

The text copy carries no digitizer step: its scan file counts whole pA, so of its results the
scan file alone is left out of the comparison. The copies hold the analysed channel alone, so a
recording of several channels (or whose analysed channel is not ADC 0) differs in the parameter
copy's [Recording] facts "Channel" and "Channels": CI converts single-channel recordings.

  conversion_test.py MORVELAN RECORDING_DUMP TESTDATA_DIR FILE.abf...
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CONVERTER = os.path.join(HERE, "convert_recording.py")


def results(folder, recording):
    """The result files beside `recording`, by name, with the names of the recording and its
    folder taken out (the first lines name the files)."""
    path = os.path.join(folder, recording)
    out = {}
    for name in sorted(os.listdir(folder)):
        if name == recording:
            continue
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        for text, mark in ((path, b"RECORDING"), (folder, b"FOLDER"), (recording, b"RECORDING")):
            data = data.replace(text.encode(), mark)
        out[name] = data
    return out


def first_difference(a, b):
    for k, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return k
    return min(len(a), len(b))


def main():
    morvelan, dump_tool, data_dir = sys.argv[1:4]
    files = sys.argv[4:]
    if not os.path.isdir(data_dir):
        if os.environ.get("CI") == "true":
            print("conversion: no test recordings in " + data_dir)
            return 1
        print("conversion: no test recordings; skipped")
        return 77
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   QT_QPA_PLATFORM="offscreen")
        for abf in files:
            base = os.path.join(work, os.path.splitext(abf)[0])
            os.makedirs(base)
            copies = {"abf": "cell.abf", "nwb-int16": "cell.nwb", "nwb-float32": "cell.nwb",
                      "atf": "cell.atf"}
            for kind in copies:
                os.makedirs(os.path.join(base, kind))
            shutil.copyfile(os.path.join(data_dir, abf), os.path.join(base, "abf", "cell.abf"))
            dump = os.path.join(base, "dump")
            subprocess.run([dump_tool, os.path.join(base, "abf", "cell.abf"), dump], check=True)
            if not os.path.exists(dump + ".i16"):
                del copies["nwb-int16"]  # a recording of real samples has no counts
            subprocess.run([sys.executable, CONVERTER, dump]
                           + (["--nwb-int16", os.path.join(base, "nwb-int16", "cell.nwb")]
                              if "nwb-int16" in copies else [])
                           + ["--nwb-float32", os.path.join(base, "nwb-float32", "cell.nwb"),
                              "--atf", os.path.join(base, "atf", "cell.atf"), "--chunk", "16384"],
                           check=True)
            for kind, name in copies.items():
                subprocess.run([morvelan, "--quiet", os.path.join(base, kind, name)], check=True,
                               env=env)
            expected = results(os.path.join(base, "abf"), "cell.abf")
            for kind, name in copies.items():
                if kind == "abf":
                    continue
                got = results(os.path.join(base, kind), name)
                left_out = [n for n in expected if kind == "atf" and n.lower().endswith(".sca")]
                wanted = {n: d for n, d in expected.items() if n not in left_out}
                got = {n: d for n, d in got.items() if n not in left_out}
                if sorted(got) != sorted(wanted):
                    print("%s %s: result files %s, expected %s" % (abf, kind, sorted(got),
                                                                   sorted(wanted)))
                    failures += 1
                    continue
                before = failures
                for n in wanted:
                    if got[n] != wanted[n]:
                        at = first_difference(got[n], wanted[n])
                        print("%s %s: %s differs at byte %d: %r / %r" % (
                            abf, kind, n, at, got[n][max(0, at - 40):at + 40],
                            wanted[n][max(0, at - 40):at + 40]))
                        failures += 1
                if failures == before:
                    print("%s %s: %d result files equal%s" % (
                        abf, kind, len(wanted), " (scan file left out)" if left_out else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
