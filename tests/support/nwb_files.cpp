/*
 * Writes small HDF5 files from plain series descriptions. The file gets its root attributes first,
 * then optionally an acquisition group, into which each series goes as a group of its own holding
 * the data and, where asked for, start time and timestamps. Two helpers attach scalar attributes
 * to whatever object is open. Every handle is closed by the function that opened it, children
 * before parents, since HDF5 keeps a file open while objects in it are.
 */
#include "support/nwb_files.h"

namespace mv::test {

namespace {

void writeStringAttribute(hid_t object, const char* name, const std::string& value) {
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    H5Tset_cset(type, H5T_CSET_UTF8);
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t attr = H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
    const char* text = value.c_str();
    // For a variable-length string type HDF5 expects an array of char pointers, hence the address
    // of the pointer and not the text itself.
    H5Awrite(attr, type, &text);
    H5Aclose(attr);
    H5Sclose(space);
    H5Tclose(type);
}

// The same type describes the attribute in the file and the value in memory, so the value must
// have exactly that layout.
void writeNumberAttribute(hid_t object, const char* name, hid_t type, const void* value) {
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t attr = H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(attr, type, value);
    H5Aclose(attr);
    H5Sclose(space);
}

void writeSeries(hid_t acquisition, const SeriesSpec& s) {
    const hid_t g = H5Gcreate2(acquisition, s.name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    writeStringAttribute(g, "neurodata_type", s.type);
    writeStringAttribute(g, "namespace", "core");
    if (s.sweepNumber >= 0) {
        const uint32_t n = static_cast<uint32_t>(s.sweepNumber);
        writeNumberAttribute(g, "sweep_number", H5T_STD_U32LE, &n);
    }
    // Integer counts win when both vectors are filled; with both empty the series gets a float32
    // dataset of length zero.
    const bool ints = !s.counts.empty();
    const hsize_t n = ints ? s.counts.size() : s.reals.size();
    const hid_t space = H5Screate_simple(1, &n, nullptr);
    const hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
    if (s.chunk > 0) H5Pset_chunk(dcpl, 1, &s.chunk);
    // HDF5 filters work on chunks, so a filter takes effect only together with a chunk size. The
    // optional flag lets HDF5 store a chunk unfiltered when the filter fails.
    if (s.filter != H5Z_FILTER_NONE) H5Pset_filter(dcpl, s.filter, H5Z_FLAG_OPTIONAL, 0, nullptr);
    const hid_t d = H5Dcreate2(g, "data", ints ? H5T_STD_I16LE : H5T_IEEE_F32LE, space, H5P_DEFAULT,
                               dcpl, H5P_DEFAULT);
    if (n > 0) {
        H5Dwrite(d, ints ? H5T_NATIVE_INT16 : H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT,
                 ints ? static_cast<const void*>(s.counts.data()) : s.reals.data());
    }
    writeStringAttribute(d, "unit", s.unit);
    // Conversion is narrowed to float32, so a value such as 0.1 reads back as the nearest float,
    // whereas offset and resolution keep double precision.
    const float conversion = static_cast<float>(s.conversion);
    writeNumberAttribute(d, "conversion", H5T_NATIVE_FLOAT, &conversion);
    writeNumberAttribute(d, "offset", H5T_NATIVE_DOUBLE, &s.offset);
    writeNumberAttribute(d, "resolution", H5T_NATIVE_DOUBLE, &s.resolution);
    H5Dclose(d);
    H5Pclose(dcpl);
    H5Sclose(space);
    // Only NaN differs from itself, so this skips starting_time for NaN; a rate of 0 still enters
    // and creates the dataset, just without its rate attribute.
    if (s.rate == s.rate) {
        const hid_t scalar = H5Screate(H5S_SCALAR);
        const hid_t t = H5Dcreate2(g, "starting_time", H5T_IEEE_F64LE, scalar, H5P_DEFAULT,
                                   H5P_DEFAULT, H5P_DEFAULT);
        const double zero = 0.0;
        H5Dwrite(t, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, &zero);
        const float rate = static_cast<float>(s.rate);  // float32, as the schema has it
        if (s.rate > 0) writeNumberAttribute(t, "rate", H5T_NATIVE_FLOAT, &rate);
        writeStringAttribute(t, "unit", "seconds");
        H5Dclose(t);
        H5Sclose(scalar);
    }
    // Independent of the block above: as the default rate is 20000, a series meant to have
    // timestamps alone must set its rate to NaN.
    if (!s.timestamps.empty()) {
        const hsize_t m = s.timestamps.size();
        const hid_t ts = H5Screate_simple(1, &m, nullptr);
        const hid_t t =
            H5Dcreate2(g, "timestamps", H5T_IEEE_F64LE, ts, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        H5Dwrite(t, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, s.timestamps.data());
        H5Dclose(t);
        H5Sclose(ts);
    }
    H5Gclose(g);
}

}  // namespace

bool writeNwb(const std::string& path, const std::vector<SeriesSpec>& series,
              bool withAcquisition) {
    // Truncation replaces an existing file at this path.
    const hid_t f = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    if (f < 0) return false;
    writeStringAttribute(f, "nwb_version", "2.6.0");
    writeStringAttribute(f, "neurodata_type", "NWBFile");
    if (withAcquisition) {
        const hid_t a = H5Gcreate2(f, "acquisition", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        for (const SeriesSpec& s : series) writeSeries(a, s);
        H5Gclose(a);
    }
    H5Fclose(f);
    return true;
}

}  // namespace mv::test
