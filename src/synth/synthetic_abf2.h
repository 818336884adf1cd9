// Synthetic ABF 2.x recordings: the description of synthetic_abf.h written as an ABF 2 file.
// The writer keeps its own byte offsets instead of the reader's layout header, so that a wrong
// offset on one side shows as a failing test rather than cancelling out.
//
// What it writes: the 512-byte file header (version 2.6.0.0, section map), the protocol record
// in block 1, one 128-byte ADC record per scan position from block 2, the strings section
// ("SSCH" header; strings "Clampex", a protocol path, then each channel's name "IN n" and its
// units; empty units get index 0, no string), the data section on the next free block (or
// dataSectionBlock if that lies further on), `trailingBytes` bytes of 0x55, and for episodic
// recordings a synch array on the next block. Then the cut to `truncateTo` if set.
// fileVersion and the autosample fields are ABF 1.x matters and not written; telegraph fields
// are written for every channel. 16-bit samples are scaled with the same rule and in the same
// order of 32-bit operations as the ABF 1.x writer, so both files hold the same counts.
#pragma once

#include <cstdint>
#include <string>

#include "synth/synthetic_abf.h"

namespace mv {

// Byte positions of the sections the writer places, for tests that patch them.
struct SyntheticAbf2Layout {
    int64_t protocolStart = 0;
    int64_t adcStart = 0;  // record i at adcStart + 128 i
    int64_t stringsStart = 0;
    int64_t dataStart = 0;
};

std::string syntheticAbf2Bytes(const SyntheticAbf& rec, SyntheticAbf2Layout* layout = nullptr);

// Writes the file; returns false when it cannot be written.
bool writeSyntheticAbf2(const std::string& path, const SyntheticAbf& rec);

}  // namespace mv
