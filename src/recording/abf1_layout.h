// Byte offsets of the ABF 1.x header fields the program uses (little-endian throughout).
//
// Headers below version 1.6 are 2048 bytes long; the fields at 4512 and 4576 exist only in the
// 6144-byte header of later versions. Short headers keep one channel's telegraph setting in the
// autosample block (262..271) instead.
#pragma once

namespace mv::abf1 {

inline constexpr int kFileVersionNumber = 4;        // f32
inline constexpr int kOperationMode = 8;            // i16
inline constexpr int kActualAcqLength = 10;         // i32
inline constexpr int kActualEpisodes = 16;          // i32
inline constexpr int kMsBinFormat = 38;             // i16, 1 = Microsoft binary reals
inline constexpr int kDataSectionPtr = 40;          // i32
inline constexpr int kDataFormat = 100;             // i16
inline constexpr int kAdcNumChannels = 120;         // i16
inline constexpr int kAdcSampleInterval = 122;      // f32
inline constexpr int kNumSamplesPerEpisode = 138;   // i32
inline constexpr int kAdcRange = 244;               // f32
inline constexpr int kAdcResolution = 252;          // i32
inline constexpr int kAutosampleEnable = 262;       // i16
inline constexpr int kAutosampleAdcNum = 264;       // i16
inline constexpr int kAutosampleAdditGain = 268;    // f32
inline constexpr int kAdcSamplingSeq = 410;         // i16[16]
inline constexpr int kAdcUnits = 602;               // char[16][8]
inline constexpr int kAdcProgrammableGain = 730;    // f32[16]
inline constexpr int kInstrumentScaleFactor = 922;  // f32[16]
inline constexpr int kInstrumentOffset = 986;       // f32[16]
inline constexpr int kSignalGain = 1050;            // f32[16]
inline constexpr int kSignalOffset = 1114;          // f32[16]
inline constexpr int kSignalType = 1410;            // i16
inline constexpr int kTelegraphEnable = 4512;       // i16[16], long header only
inline constexpr int kTelegraphAdditGain = 4576;    // f32[16], long header only

// Headers of versions below this are 2048 bytes long.
inline constexpr float kLongHeaderVersion = 1.6f;

}  // namespace mv::abf1
