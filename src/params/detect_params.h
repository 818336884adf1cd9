// The one record of user parameters. What a recording decides (its frame geometry and scaling)
// lives with the recording (recording/recording.h, recording/frame_geometry.h).
//
// Invariant: yes/no fields hold 'Y' or 'N' (rasterFile and rasterWithEpisodes start as 0, which
// reads as "no"); every test of such a field is a test for 'Y'. Reals are 32-bit, as they are
// stored and compared that way throughout the analysis.
// Threads: written by the user interface between runs and by the worker during a run, never by
// both at once (the shell disables the editing commands while a run goes on).
#pragma once

#include <string>

#include <cstdint>

#include "params/detector_settings.h"

namespace mv {

inline constexpr int kFrameListSize = 672;
inline constexpr int kTracePanels = 16;

struct DetectParams {
    char autoScaleMode = 'T';
    char showAxes = 'N';
    char showTraces = 'Y';
    float diffTrigger = 1.0f;
    float filterHz = 500.0f;
    float blankThreshold = 0.0f;
    float startLevelPct = 20.0f;
    int32_t calPosition = 15;
    float diffWindowMs = 2.0f;
    char exportType[3] = {'Y', 'Y', 'Y'};
    char exportScan = 'Y';
    char exportAscii = 'Y';
    char exportSummary = 'Y';
    char zeroLines = 'Y';
    float peakAverageMs = 1.0f;
    char sweepDisplay = 'Y';
    float peakSearchMs = 3.0f;
    float typeIIIBaselineMs = 2.0f;
    float triggerDurationMs = 2.0f;
    float typeIDeadMs = 0.0f;
    float decayCompletePa = 1.0f;
    float baselineMs = 10.0f;
    char showEvents = 'Y';
    int32_t frameLength = 2048;
    int32_t exportBlocks = 4;
    float blankBeforeMs = 0.0f;
    float blankAfterMs = 0.0f;
    float tauEstimateMs = 40.0f;
    float minAmplitudePa = 0.1f;
    char liveStats = 'Y';
    int32_t fileInfoLoaded = 0;
    float sweepTriggerDelayMs = 500.0f;
    float sweepTriggerDurationMs = 0.0f;
    float ignorePeriodMs = 100.0f;
    char overrideFrameLength = 'N';
    char episodeSummary = 'N';
    char autoShiftBaseline = 'Y';
    float maxEventMs = 0.0f;
    float halfWidthLimitMs = 0.0f;
    float invertWithinMs = 0.0f;
    float invertedAmpPct = 0.0f;
    float postRejectMs = 0.0f;
    float preRejectMs = 0.0f;
    // Seed the "Frames" row's range before any file has been examined: 1 .. a large count, so
    // that a list typed before opening a file is checked for syntax only.
    int32_t firstFrame = 1;
    int32_t lastFrame = 999999;
    float traceMax[kTracePanels] = {5.0f};
    float traceMin[kTracePanels] = {};
    char frameList[kFrameListSize] = {};
    char rasterFile = 0;
    char rasterWithEpisodes = 0;
    float directExcIgnoreMs = 0.0f;
    // The frame length the user set, kept while a recording that cuts its own frames (the sweeps
    // of an episodic one) holds `frameLength` at `heldFrameLength`, so that the recordings after
    // it are cut as the user asked; 0 and 0 while frameLength is the user's. Not a table row.
    int32_t requestedFrameLength = 0;
    int32_t heldFrameLength = 0;
    // Its own file section, not a row of the parameter table.
    DetectorSettings detector;
    // The NWB series to analyse in every file of the run (--series, the desktop's choice at
    // Open); empty: the file's first voltage-clamp series with its sweeps. Never written to a
    // file.
    std::string series;
};

inline bool isYes(char flag) {
    return flag == 'Y';
}

}  // namespace mv
