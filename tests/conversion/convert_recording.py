#!/usr/bin/env python3
"""Converts a recording dumped by recording_dump into NWB 2 and Axon text files.

Written against the NWB 2.6.0 core schema (attribute and dataset names of NWBFile, Device,
IntracellularElectrode, PatchClampSeries and VoltageClampSeries). Each sweep is one
VoltageClampSeries under /acquisition with its sweep_number, linked to one electrode.

  convert_recording.py DUMP --nwb-int16 OUT.nwb     counts as int16, the scale as `conversion`
  convert_recording.py DUMP --nwb-float32 OUT.nwb   values in amperes as float32
  convert_recording.py DUMP --atf OUT.atf           times and values as text
  add --chunk N for chunked data (N samples per chunk)

Both NWB copies store `conversion`, `offset` and `resolution` as float64: the schema's float32
would round the scale, and so every sample, by up to one part in 10^7. The int16 copy holds the
counts with the scale as `conversion`; the float32 copy holds the values in pA with `conversion`
1e-12 and the scale of one count as `resolution`. The ATF copy writes every
value with nine significant digits, which a float32 reads back exactly.
"""
import argparse
import datetime
import uuid

import h5py
import numpy as np

NWB_VERSION = "2.6.0"


def read_dump(base):
    facts = {}
    with open(base + ".txt") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(" ")
            facts[key] = value
    sweeps = int(facts["sweeps"])
    length = int(facts["sweep_samples"])
    values = np.fromfile(base + ".f32", dtype="<f4")
    counts = np.fromfile(base + ".i16", dtype="<i2") if facts["int16"] == "1" else None
    return facts, sweeps, length, values, counts


def typed(obj, neurodata_type):
    obj.attrs["namespace"] = "core"
    obj.attrs["neurodata_type"] = neurodata_type
    obj.attrs["object_id"] = str(uuid.uuid4())


def write_nwb(path, facts, sweeps, length, values, counts, as_int16, chunk):
    now = datetime.datetime(2026, 1, 1, tzinfo=datetime.timezone.utc).isoformat()
    scale = float(np.float32(facts["scale"]))
    shift = float(np.float32(facts["shift"]))
    rate = np.float32(1e6 / float(facts["interval_us_float"]))
    with h5py.File(path, "w") as f:
        typed(f, "NWBFile")
        f.attrs["nwb_version"] = NWB_VERSION
        f.create_dataset("identifier", data="converted")
        f.create_dataset("session_description", data="converted from an ABF recording")
        f.create_dataset("session_start_time", data=now)
        f.create_dataset("timestamps_reference_time", data=now)
        f.create_dataset("file_create_date", data=[now.encode()])
        for group in ("analysis", "processing", "stimulus/presentation", "stimulus/templates"):
            f.create_group(group)
        device = f.create_group("general/devices/amplifier")
        typed(device, "Device")
        electrode = f.create_group("general/intracellular_ephys/electrode0")
        typed(electrode, "IntracellularElectrode")
        electrode.create_dataset("description", data="patch pipette")
        electrode["device"] = device
        acquisition = f.create_group("acquisition")
        for k in range(sweeps):
            series = acquisition.create_group("VoltageClampSeries%03d" % k)
            typed(series, "VoltageClampSeries")
            series.attrs["description"] = "sweep %d" % k
            series.attrs["comments"] = "no comments"
            series.attrs["stimulus_description"] = "N/A"
            series.attrs["sweep_number"] = np.uint32(k)
            part = slice(k * length, (k + 1) * length)
            options = {"chunks": (min(chunk, length),)} if chunk else {}
            if as_int16:
                data = series.create_dataset("data", data=counts[part], dtype="<i2", **options)
                data.attrs["conversion"] = np.float64(scale) * 1e-12
                data.attrs["offset"] = np.float64(shift) * 1e-12
                data.attrs["resolution"] = np.float64(abs(scale)) * 1e-12
            else:
                data = series.create_dataset("data", data=values[part], dtype="<f4", **options)
                data.attrs["conversion"] = np.float64(1e-12)
                data.attrs["offset"] = np.float64(0.0)
                data.attrs["resolution"] = np.float64(scale) * 1e-12
            data.attrs["unit"] = "amperes"
            data.attrs["continuity"] = "continuous"
            start = series.create_dataset("starting_time", data=np.float64(0.0))
            start.attrs["rate"] = rate
            start.attrs["unit"] = "seconds"
            series.create_dataset("gain", data=np.float32(1.0))
            series["electrode"] = electrode


def write_atf(path, facts, sweeps, length, values):
    interval_s = float(facts["interval_us_float"]) * 1e-6
    unit = facts["unit"].strip() or "pA"
    columns = sweeps + 1
    with open(path, "w", newline="\n") as f:
        f.write("ATF\t1.0\n")
        f.write("4\t%d\n" % columns)
        f.write('"AcquisitionMode=%s"\n' % ("Episodic Stimulation" if sweeps > 1 else "Gap Free"))
        f.write('"Comment=converted"\n')
        f.write('"SweepStartTimesMS=%s"\n' % ",".join("%.3f" % (k * length * interval_s * 1e3)
                                                   for k in range(sweeps)))
        f.write('"Signals="\t' + "\t".join('"IN 0"' for _ in range(sweeps)) + "\n")
        f.write('"Time (s)"\t' + "\t".join('"Trace #%d (%s)"' % (k + 1, unit)
                                          for k in range(sweeps)) + "\n")
        table = np.empty((length, columns), dtype=np.float64)
        table[:, 0] = np.arange(length, dtype=np.float64) * interval_s
        for k in range(sweeps):
            table[:, k + 1] = values[k * length:(k + 1) * length]
        np.savetxt(f, table, fmt="%.9g", delimiter="\t")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dump")
    parser.add_argument("--nwb-int16")
    parser.add_argument("--nwb-float32")
    parser.add_argument("--atf")
    parser.add_argument("--chunk", type=int, default=0)
    args = parser.parse_args()
    facts, sweeps, length, values, counts = read_dump(args.dump)
    if args.nwb_int16:
        if counts is None:
            raise SystemExit("convert_recording: the recording holds no int16 counts")
        write_nwb(args.nwb_int16, facts, sweeps, length, values, counts, True, args.chunk)
    if args.nwb_float32:
        write_nwb(args.nwb_float32, facts, sweeps, length, values, counts, False, args.chunk)
    if args.atf:
        write_atf(args.atf, facts, sweeps, length, values)


if __name__ == "__main__":
    main()
