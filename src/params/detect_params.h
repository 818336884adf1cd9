// The one record of user parameters, with the geometry of the recording being analysed.
//
// Invariant: yes/no fields hold 'Y' or 'N' (rasterFile and rasterWithEpisodes start as 0, which
// reads as "no"); every test of such a field is a test for 'Y'. Reals are 32-bit, as they are
// stored and compared that way throughout the analysis.
// Threads: written by the user interface between runs and by the worker during a run, never by
// both at once (the shell disables the editing commands while a run goes on).
#pragma once

#include <cstdint>
#include <cstdio>

namespace mv {

inline constexpr int kFrameListSize = 672;
inline constexpr int kBaseNameSize = 100;
inline constexpr int kTracePanels = 16;

// Geometry and scaling of the current data file, set by GetInfo and OpenRecording.
struct RecordingInfo {
    int32_t dataOffset = 0;         // byte position of the first sample of the analysed channel
    int32_t frameSamples = 0;       // samples per frame
    float frameDurationMs = 0.0f;   // frameSamples * sampleIntervalMs
    int32_t readSamples = 0;        // frameSamples + 200 lead-in + 2048 look-ahead
    float sampleIntervalMs = 0.0f;  // per-channel sample interval
    int32_t panelCount = 0;         // trace panels: current and derivative
    int32_t frameCount = 0;
    int32_t detectionInitialised = 0;  // 0 asks detectFrame to reset its carried state
    char fileBaseName[kBaseNameSize] = {};
    float panelScale[2] = {};   // device units per data unit, per panel (frame display)
    float panelOffset[2] = {};  // device offset, per panel (frame display)
    int32_t autoscaleActive = 0;
    std::FILE* dataFile = nullptr;  // open from OpenRecording to the end of the frame loop
    float adcScale = 0.0f;          // pA per ADC count
    float adcShift = 0.0f;          // pA added after scaling
};

struct DetectParams {
    char autoScaleMode = 'T';
    char showAxes = 'N';
    char showTraces = 'Y';
    float diffTrigger = 1.0f;
    float filterHz = 500.0f;
    float blankThreshold = 0.0f;
    float startLevelPct = 20.0f;
    int32_t adcChannel = 15;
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
    int32_t episodicFrames = 0;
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
    RecordingInfo rec;
    char rasterFile = 0;
    char rasterWithEpisodes = 0;
    float directExcIgnoreMs = 0.0f;
};

inline bool isYes(char flag) {
    return flag == 'Y';
}


}  // namespace mv
