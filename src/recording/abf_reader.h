// The ABF reader: header reads and the frame-count rules.
//
// Reads ABF 1.x files (abf1_header.cpp) and ABF 2.x files (abf2_header.cpp), both into the
// ABF 1.x fields of AbfHeader. abfOpenRead reads and checks the header and keeps the file open
// until abfClose, or until a Recording (recording.h) takes it over; the samples themselves are
// read by the Recording with positioned reads. Error numbers are AbfError values;
// abfErrorText (abf_errors.h) turns them into text. No global state: calls on different handles
// may run on different threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "recording/abf_errors.h"
#include "recording/abf_header.h"

namespace mv {

// Continuous recordings are cut into frames of at most this many samples.
inline constexpr int32_t kAbfMaxContinuousFrame = 103224;
// Sweeps longer than this (samples of one channel) are refused: a frame of that length needs
// about 160 MB of traces.
inline constexpr int32_t kAbfMaxFrameSamples = 1 << 24;

// An open header read. Closed (file null) before abfOpenRead and after abfClose.
struct AbfHandle {
    std::FILE* file = nullptr;
};

// Sets every field to the value a field missing from the file takes: numbers 0, units blank,
// sampling sequence -1, telegraphs off with gain 1.
void abfInitHeader(AbfHeader& h);

// Opens `path`, fills `h` (after abfInitHeader) and checks its fields. `flags` is unused (0).
// `samplesPerFrame` in: the requested frame length; out: for an episodic file the samples of one
// channel per sweep, for a continuous one the frame length used (the request, at most 103224,
// at most the whole recording). `frameCount` out: sweeps, or frames of a continuous recording
// (its samples of one channel divided by the frame length, rounded up). Returns 1 with
// `error` = 0 and the handle open, or 0 with the reason in `error` and the handle closed.
int abfOpenRead(const std::string& path, AbfHandle& handle, unsigned flags, AbfHeader& h,
                int32_t& samplesPerFrame, int32_t& frameCount, int& error);

// Closes the handle. Returns 1, or 0 with `error` set when it was not open or closing failed.
int abfClose(AbfHandle& handle, int& error);

// User value = raw × factor + shift for ADC channel `channel` (0..15):
// factor = fADCRange / (fInstrumentScaleFactor × fADCProgrammableGain [× fSignalGain if
// nSignalType ≠ 0] [× fTelegraphAdditGain if its telegraph is enabled]; a product of 0 counts
// as 1) / lADCResolution; shift = fInstrumentOffset [− fSignalOffset if nSignalType ≠ 0].
// All in 32-bit reals. A channel outside 0..15 gives factor 1 and shift 0.
void abfAdcToUserFactors(const AbfHeader& h, int channel, float& factor, float& shift);

// The checks abfOpenRead makes on a filled header, format-independent: 0 or an AbfError number.
int abfCheckHeader(const AbfHeader& h);

// The frame-count rules of abfOpenRead on a checked header (see there).
int abfFrameGeometry(const AbfHeader& h, int32_t& samplesPerFrame, int32_t& frameCount);

// Reads the header from the first `available` bytes of a file of `fileBytes` bytes held in
// memory: signature, parse and checks. An ABF 1.x header needs the first min(size, 6144) bytes;
// ABF 2 sections are read where the section map places them, so the image should hold at least
// the protocol, ADC and strings sections (a section beyond `available` gives kAbfErrRead).
// 0 or an AbfError number.
int abfParseHeader(const unsigned char* bytes, std::size_t available, int64_t fileBytes,
                   AbfHeader& h);

}  // namespace mv
