/*
 * Turns an opened recording's header and scale into the numbers that locate and convert its
 * samples, taking a channel count below one as one.
 */
#include "recording/sample_layout.h"

#include "recording/abf_header.h"

namespace mv {

SampleLayout sampleLayoutOf(const Recording& recording) {
    const AbfHeader& h = recording.header();
    SampleLayout layout;
    layout.dataStart = abfDataStart(h);
    layout.channels = h.nADCNumChannels > 0 ? h.nADCNumChannels : 1;
    layout.real = h.nDataFormat != 0;
    layout.adcScale = recording.adcScale();
    layout.adcShift = recording.adcShift();
    layout.channelSamples = abfChannelSamples(h);
    return layout;
}

}  // namespace mv
