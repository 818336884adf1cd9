// Byte offsets of the ABF 2.x fields the program uses (little-endian throughout).
//
// An ABF 2 file starts with a 512-byte file header whose section map says where each section
// lies: entry k at kSectionMap + 16k holds u32 block index (start = block × 512, 0 = absent),
// u32 record size and i64 record count. Records are packed: fields sit at any byte offset.
// The strings section is the exception: its record size is the size of the whole section and
// its count the number of strings.
#pragma once

namespace mv::abf2 {

inline constexpr int kFileHeaderBytes = 512;
inline constexpr int kMajorVersion = 2;

// File header.
inline constexpr int kVersion = 4;          // u8[4]: build, bugfix, minor, major
inline constexpr int kActualEpisodes = 12;  // u32
inline constexpr int kDataFormat = 30;      // u16, 0 = int16, 1 = f32
inline constexpr int kSectionMap = 76;      // 18 entries
inline constexpr int kSectionEntryBytes = 16;
inline constexpr int kSectionBlock = 0;  // u32, in an entry
inline constexpr int kSectionBytes = 4;  // u32
inline constexpr int kSectionCount = 8;  // i64

// Section numbers in the map.
inline constexpr int kProtocolSection = 0;
inline constexpr int kAdcSection = 1;
inline constexpr int kStringsSection = 9;
inline constexpr int kDataSection = 10;

// Protocol record (one).
inline constexpr int kOperationMode = 0;          // i16
inline constexpr int kAdcSequenceInterval = 2;    // f32, µs between two scans
inline constexpr int kNumSamplesPerEpisode = 22;  // i32, all channels together
inline constexpr int kAdcRange = 110;             // f32
inline constexpr int kAdcResolution = 118;        // i32
inline constexpr int kSignalType = 138;           // i16
inline constexpr int kProtocolBytesRead = 140;    // the record must hold at least this

// ADC record (one per sampled channel, in sampling order).
inline constexpr int kAdcNum = 0;                  // i16, physical channel
inline constexpr int kTelegraphEnable = 2;         // i16
inline constexpr int kTelegraphAdditGain = 6;      // f32
inline constexpr int kAdcProgrammableGain = 28;    // f32
inline constexpr int kInstrumentScaleFactor = 40;  // f32
inline constexpr int kInstrumentOffset = 44;       // f32
inline constexpr int kSignalGain = 48;             // f32
inline constexpr int kSignalOffset = 52;           // f32
inline constexpr int kAdcUnitsIndex = 78;          // i32, string index from 1, 0 = none
inline constexpr int kAdcBytesRead = 82;           // each record must hold at least this

// Strings section: a 44-byte header, then the strings back to back, each ended by a NUL.
inline constexpr int kStringsText = 44;

}  // namespace mv::abf2
