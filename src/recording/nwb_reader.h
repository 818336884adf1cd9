// Neurodata Without Borders 2 files (HDF5), read with the HDF5 C library.
//
// A voltage-clamp recording is a group of type "VoltageClampSeries" under /acquisition: its
// `data` (integers or reals, times `conversion`, plus `offset`, in `unit` "amperes"), and either
// `starting_time` with its `rate` or evenly spaced `timestamps`. Sweeps are separate series:
// by default the first voltage-clamp series (by name) is analysed with every other one recorded
// through the same electrode, in `sweep_number` order, as sweeps of equal length; a named
// series is analysed alone. Series of different rates, lengths or scales are refused, not mixed.
// Stretches are read through hyperslabs with a chunk cache sized for the frame reads, so that
// memory does not grow with the length of the recording. The library's own error printing is
// off while it runs for us; its failures become our reasons.
#pragma once

#include <string>
#include <vector>

#include "recording/stored_samples.h"

namespace mv {

// Opens `path` as an NWB file into `out`, analysing `series` (empty: the default choice).
// Returns true, or false with the reason (a phrase that follows the file's name).
bool openNwb(const std::string& path, const std::string& series, OpenedSource& out,
             std::string& reason);

// The voltage-clamp series under /acquisition of `path`, by name; empty with the reason when
// the file is no HDF5 file or cannot be read.
std::vector<std::string> nwbVoltageClampSeries(const std::string& path, std::string& reason);

}  // namespace mv
