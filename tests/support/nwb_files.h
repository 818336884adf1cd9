// NWB 2 files written with the HDF5 C library as the schema names their parts: series under
// /acquisition, for the tests of the reader and of the programs that open them.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mv::test {

// One series as the test writes it.
struct SeriesSpec {
    std::string name = "VoltageClampSeries";
    std::string type = "VoltageClampSeries";
    std::string unit = "amperes";
    std::vector<int16_t> counts;  // int16 data when not empty
    std::vector<float> reals;     // else float32 data
    double conversion = 1.0;
    double offset = 0.0;
    double resolution = -1.0;
    double rate = 20000.0;  // <= 0: starting_time without rate; NaN: no starting_time
    std::vector<double> timestamps;
    int sweepNumber = -1;  // attribute written when >= 0
    hsize_t chunk = 0;     // chunked data when > 0
    H5Z_filter_t filter = H5Z_FILTER_NONE;
};

// An NWB file with `series` under /acquisition (none at all when `withAcquisition` is false).
bool writeNwb(const std::string& path, const std::vector<SeriesSpec>& series,
              bool withAcquisition = true);

}  // namespace mv::test
