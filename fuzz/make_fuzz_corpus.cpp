// Writes the seed corpus of abf_reader_fuzz: small synthetic ABF 1.x and ABF 2 files of every
// kind the reader takes (gap-free, episodic, short header, several channels, real samples,
// truncated, with bytes after the data; ABF 2 with physical channels other than 0, long and
// missing units strings).
#include <cmath>
#include <cstdio>
#include <string>

#include "synth/synthetic_abf.h"
#include "synth/synthetic_abf2.h"

namespace {

// The step of 0.05 radians per sample makes one period about 126 samples, so even the shortest
// trace here, 1200 samples, holds more than nine full swings.
std::vector<float> wave(int n, float amplitude) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = amplitude * std::sin(i * 0.05f);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "fuzz/corpus";
    int written = 0;
    // Counts successes instead of stopping at the first failure, so the remaining seeds are still
    // written; the total decides the exit status.
    auto write = [&](const char* name, const mv::SyntheticAbf& rec) {
        written += mv::writeSyntheticAbf(dir + "/" + name, rec) ? 1 : 0;
    };

    write("gapfree.abf", mv::singleChannelRecording(wave(2500, 40.0f), 50.0f));
    write("episodic.abf", mv::singleChannelRecording(wave(3000, 20.0f), 100.0f, 1000));

    // 2000 samples with a sweep length of 500 make four whole sweeps. The additional gain comes
    // from the autosample fields here; the multichannel seed uses the telegraph fields of a
    // channel instead.
    mv::SyntheticAbf old = mv::singleChannelRecording(wave(2000, 30.0f), 50.0f, 500);
    old.fileVersion = 1.3f;
    old.autosampleEnable = 1;
    old.autosampleAdditGain = 5.0f;
    write("short_header.abf", old);

    mv::SyntheticAbf multi;
    multi.operationMode = 5;
    multi.sweepSamples = 400;
    // Physical channel numbers, deliberately out of numeric order. The samples vector needs one
    // trace per entry, while adc is indexed by the physical number, so adc[5] and adc[2] below
    // both belong to sampled channels.
    multi.samplingSeq = {2, 0, 5};
    multi.samples = {wave(1200, 10.0f), wave(1200, 50.0f), wave(1200, 5.0f)};
    multi.adc[5].units = "mV";
    multi.adc[2].telegraphEnable = 1;
    multi.adc[2].telegraphAdditGain = 2.0f;
    multi.trailingBytes = 300;
    write("multichannel.abf", multi);

    mv::SyntheticAbf real = mv::singleChannelRecording(wave(1500, 25.0f), 20.0f);
    real.format = mv::SampleFormat::float32;
    real.signalType = 1;
    real.adc[0].signalGain = 2.0f;
    real.adc[0].instrumentOffset = 3.0f;
    write("float32.abf", real);

    mv::SyntheticAbf cut = mv::singleChannelRecording(wave(2500, 40.0f), 50.0f);
    // 6144 bytes of header, then an odd number of data bytes, so the file ends inside a sample:
    // with two-byte samples, 1500 whole ones and one byte over.
    cut.truncateTo = 6144 + 3001;
    write("truncated.abf", cut);

    auto write2 = [&](const char* name, const mv::SyntheticAbf& rec) {
        written += mv::writeSyntheticAbf2(dir + "/" + name, rec) ? 1 : 0;
    };
    write2("abf2_episodic.abf", mv::singleChannelRecording(wave(3000, 20.0f), 50.0f, 1000));

    mv::SyntheticAbf gapFree = mv::singleChannelRecording(wave(2500, 40.0f), 100.0f);
    gapFree.samplingSeq = {6};
    gapFree.adc[6].instrumentScaleFactor = -0.1f;
    gapFree.adc[6].units = "";
    write2("abf2_gapfree.abf", gapFree);

    // Copied after multi is complete, so the sampling order, telegraph gain and trailing bytes
    // carry over; later changes to multi above this line also reach this seed.
    mv::SyntheticAbf multi2 = multi;
    multi2.adc[0].units = "picoamperes";
    multi2.signalType = 1;
    multi2.adc[0].signalGain = 2.0f;
    write2("abf2_multichannel.abf", multi2);

    mv::SyntheticAbf real2 = real;
    real2.samplingSeq = {1};
    real2.samples = {wave(1600, 400.0f)};
    real2.operationMode = 5;
    real2.sweepSamples = 400;
    write2("abf2_float32.abf", real2);

    std::printf("%d files written to %s\n", written, dir.c_str());
    // Ten is the number of write and write2 calls above, six and four; adding or removing a seed
    // means changing it too, or a good run exits with 1.
    return written == 10 ? 0 : 1;
}
