// Parser of an ABF 2.x file into the ABF 1.x fields of AbfHeader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "recording/abf_header.h"

namespace mv {

// Random access to the bytes of a file: copies the `n` bytes at `offset` to `out` and returns
// true, or false when they cannot all be read.
using AbfReadAt = std::function<bool(int64_t offset, std::size_t n, unsigned char* out)>;

// Fills `h` (after abfInitHeader) from an ABF 2.x file of `fileBytes` bytes whose "ABF2"
// signature the caller has checked: the file header, then the protocol, ADC, strings and data
// sections where the section map places them. Per-channel entries are filled for the physical
// channel of each ADC record (nADCSamplingSeq[i] = that channel); the interval is stored per
// interleaved sample (fADCSequenceInterval / channels) and units cut or blank-padded to 8 bytes.
// Sets headerBytes (512), fileBytes, dataSectionEnd and abf2Version. Checks the version, the
// section places, record sizes, units indexes and the data count; the field values are checked
// by the reader. Returns 0 or an AbfError number.
//
// Reads at most 512 bytes of file header, 140 of protocol, 82 per ADC record (16 at most) and
// the strings section up to the last units string named, in pieces of 4 KB: the cost is
// bounded by the file's size whatever the counts claim. Allocates nothing beyond those pieces.
int parseAbf2Header(int64_t fileBytes, const AbfReadAt& readAt, AbfHeader& h);

}  // namespace mv
