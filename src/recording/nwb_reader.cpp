/*
 * Opens an NWB 2 file through HDF5 and presents its acquired current series as one run of samples.
 * nwbVoltageClampSeries lists the series a user can choose from. openNwb picks one series, or the
 * voltage-clamp sweeps of one electrode, has readSeries and sameShape check them, sizes their
 * chunk caches, fills the header and hands the open file and sweeps to an NwbSource, whose read
 * serves samples later. Helpers report failure by returning false with `reason` set to a phrase
 * about the file, which goes up unchanged.
 */
#include "recording/nwb_reader.h"

#include <hdf5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "recording/abf_reader.h"

namespace mv {

namespace {

// HDF5's printing of its error stack is off while this lives (on this thread), and back as it
// was after.
class QuietErrors {
  public:
    QuietErrors() {
        // The handler is saved before it is switched off; in the other order the destructor would
        // put back the null handler and leave HDF5 silent for the rest of the thread.
        H5Eget_auto2(H5E_DEFAULT, &function_, &data_);
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    }
    ~QuietErrors() { H5Eset_auto2(H5E_DEFAULT, function_, data_); }
    // Not copyable, because each copy would restore the saved handler again when it went, perhaps
    // while another instance still needs the quiet.
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

  private:
    H5E_auto2_t function_ = nullptr;
    void* data_ = nullptr;
};

// An HDF5 identifier closed when it goes.
class Id {
  public:
    Id() = default;
    // Takes ownership of `id`, which may be a negative failure value: callers wrap an HDF5 call
    // directly and test valid() afterwards. `close` must be the function matching the kind of
    // identifier, such as H5Dclose for a dataset.
    Id(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
    // The moved-from object is left invalid, so each identifier is closed once, by its last owner.
    Id(Id&& o) noexcept : id_(std::exchange(o.id_, H5I_INVALID_HID)), close_(o.close_) {}
    Id& operator=(Id&& o) noexcept {
        // Without this test a self-assignment would close the identifier and then keep an invalid
        // one.
        if (this != &o) {
            reset();
            id_ = std::exchange(o.id_, H5I_INVALID_HID);
            close_ = o.close_;
        }
        return *this;
    }
    Id(const Id&) = delete;
    Id& operator=(const Id&) = delete;
    ~Id() { reset(); }
    void reset() {
        if (id_ >= 0 && close_) close_(id_);
        id_ = H5I_INVALID_HID;
    }
    hid_t get() const { return id_; }
    bool valid() const { return id_ >= 0; }

  private:
    hid_t id_ = H5I_INVALID_HID;
    herr_t (*close_)(hid_t) = nullptr;
};

bool hasLink(hid_t location, const char* name) {
    // H5Lexists is negative on an error, which counts as absent here. A link that exists may still
    // lead nowhere, so callers check the opened object as well.
    return H5Lexists(location, name, H5P_DEFAULT) > 0;
}

// A scalar string attribute (fixed or variable length); nothing when absent or of another type.
bool readStringAttribute(hid_t object, const char* name, std::string& value) {
    if (H5Aexists(object, name) <= 0) return false;
    Id attr(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
    if (!attr.valid()) return false;
    Id type(H5Aget_type(attr.get()), H5Tclose);
    Id space(H5Aget_space(attr.get()), H5Sclose);
    if (!type.valid() || !space.valid() || H5Tget_class(type.get()) != H5T_STRING ||
        H5Sget_simple_extent_npoints(space.get()) != 1) {
        return false;
    }
    Id memory(H5Tcopy(H5T_C_S1), H5Tclose);
    // HDF5 does not convert between ASCII and UTF-8 strings, so the memory type takes the
    // character set of the stored one; otherwise the read of a UTF-8 attribute would fail.
    H5Tset_cset(memory.get(), H5Tget_cset(type.get()));
    if (H5Tis_variable_str(type.get()) > 0) {
        H5Tset_size(memory.get(), H5T_VARIABLE);
        char* text = nullptr;
        if (H5Aread(attr.get(), memory.get(), &text) < 0) return false;
        // A variable-length string can come back as a null pointer, which is read as empty text.
        // The library allocated the characters, so they go back through H5free_memory and not
        // free.
        value = text ? text : "";
        H5free_memory(text);
        return true;
    }
    const std::size_t size = H5Tget_size(type.get());
    // Limits the buffer that a size stated in the file can ask for to 64 KB.
    if (size == 0 || size > 65536) return false;
    // One byte more than stored, because a fixed-length string may fill its whole field without a
    // terminator. "amperes" in a 7-byte field is read into 8 bytes; with 7, the null-terminated
    // memory type would cut it to "ampere".
    H5Tset_size(memory.get(), size + 1);
    H5Tset_strpad(memory.get(), H5T_STR_NULLTERM);
    std::string buffer(size + 1, '\0');
    if (H5Aread(attr.get(), memory.get(), buffer.data()) < 0) return false;
    value = buffer.c_str();
    return true;
}

// A scalar number attribute (integer or real); nothing when absent or of another type.
bool readNumberAttribute(hid_t object, const char* name, double& value) {
    if (H5Aexists(object, name) <= 0) return false;
    Id attr(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
    if (!attr.valid()) return false;
    Id type(H5Aget_type(attr.get()), H5Tclose);
    Id space(H5Aget_space(attr.get()), H5Sclose);
    // `value` is not touched when the attribute is absent or unsuitable, so callers set a default
    // beforehand and may ignore the result, as readSeries does for conversion, offset and
    // resolution.
    if (!type.valid() || !space.valid() || H5Sget_simple_extent_npoints(space.get()) != 1) {
        return false;
    }
    const H5T_class_t c = H5Tget_class(type.get());
    if (c != H5T_INTEGER && c != H5T_FLOAT) return false;
    return H5Aread(attr.get(), H5T_NATIVE_DOUBLE, &value) >= 0;
}

herr_t collectName(hid_t, const char* name, const H5L_info_t*, void* names) {
    // `names` is the vector that acquisitionSeries passes to H5Literate. Returning 0 tells HDF5 to
    // go on to the next link; a positive value would stop the listing early.
    static_cast<std::vector<std::string>*>(names)->emplace_back(name);
    return 0;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    // At most eight names go into a message: ten series give the first eight and then ", ...".
    for (std::size_t k = 0; k < names.size() && k < 8; ++k) {
        if (k) text += ", ";
        text += names[k];
    }
    if (names.size() > 8) text += ", ...";
    return text;
}

// What one series holds, as read and checked.
struct Series {
    // Movable but not copyable, because of the Id members. The numbers below hold the defaults
    // that stay when the file lacks the attribute: a conversion of 1, an offset of 0 and a
    // resolution of -1, which openNwb takes as not given.
    std::string name;
    std::string type;  // neurodata_type
    Id group;
    Id data;
    int64_t length = 0;
    bool int16Data = false;
    double conversion = 1.0;
    double offset = 0.0;
    double resolution = -1.0;
    std::string unit;
    // Factor from the stored unit to pA, applied after `conversion`: a stored 2 with conversion
    // 1e-11 in amperes is 2e-11 A, times 1e12 is 20 pA.
    double toPa = 1.0;
    double rate = 0.0;
    std::size_t elementBytes = 0;
    hsize_t chunk = 0;  // samples per chunk; 0 when not chunked
    double sweepNumber = -1.0;
    bool hasSweepNumber = false;
    bool hasElectrode = false;
    haddr_t electrode = 0;  // the electrode's object in the file
};

struct TypedName {
    std::string name;
    std::string type;
};

// The groups under /acquisition with their neurodata_type, by name.
bool acquisitionSeries(hid_t file, std::vector<TypedName>& out, std::string& reason) {
    if (!hasLink(file, "acquisition")) {
        reason = "has no /acquisition group (not an NWB 2 file of acquired data)";
        return false;
    }
    Id group(H5Gopen2(file, "acquisition", H5P_DEFAULT), H5Gclose);
    // The comma operator assigns the message and then returns false; the same form is used for the
    // other refusals below.
    if (!group.valid()) return reason = "has an /acquisition that is not a group", false;
    std::vector<std::string> names;
    hsize_t index = 0;
    // Lists by name in increasing order, so sweep_10 comes before sweep_2. openNwb keeps this
    // order unless the sweeps are numbered.
    if (H5Literate(group.get(), H5_INDEX_NAME, H5_ITER_INC, &index, collectName, &names) < 0) {
        return reason = "has an /acquisition group that cannot be listed", false;
    }
    for (const std::string& name : names) {
        H5O_info_t info{};
        // Datasets and links that cannot be resolved are passed over without an error; only groups
        // can be series.
        if (H5Oget_info_by_name2(group.get(), name.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) <
                0 ||
            info.type != H5O_TYPE_GROUP) {
            continue;
        }
        Id g(H5Gopen2(group.get(), name.c_str(), H5P_DEFAULT), H5Gclose);
        std::string type;
        // A group without a neurodata_type is kept with an empty type: it is never picked
        // automatically, but can still be asked for by name.
        if (g.valid()) readStringAttribute(g.get(), "neurodata_type", type);
        out.push_back({name, type});
    }
    return true;
}

// Amperes (and their multiples) to pA; 0 for volts; -1 for anything else.
double unitToPa(const std::string& unit) {
    // The match is exact and case-sensitive: "pA" gives 1, while "uA" or "Amperes" falls through
    // to -1 and readSeries refuses the series.
    if (unit == "amperes" || unit == "ampere" || unit == "A" || unit == "amps") return 1e12;
    if (unit == "nA") return 1e3;
    if (unit == "pA") return 1.0;
    if (unit == "volts" || unit == "volt" || unit == "V" || unit == "mV") return 0.0;
    return -1.0;
}

// Checks the time of `s`: its rate from starting_time, or from evenly spaced timestamps.
bool readRate(Series& s, std::string& reason) {
    const std::string who = "has a series " + quoted(s.name);
    hid_t g = s.group.get();
    // A usable rate here settles the matter and the timestamps are not looked at. A missing, zero,
    // negative or non-finite rate falls through to the timestamps when there are any.
    if (hasLink(g, "starting_time")) {
        Id t(H5Dopen2(g, "starting_time", H5P_DEFAULT), H5Dclose);
        double rate = 0.0;
        if (t.valid() && readNumberAttribute(t.get(), "rate", rate) && std::isfinite(rate) &&
            rate > 0.0) {
            s.rate = rate;
            return true;
        }
        if (!hasLink(g, "timestamps")) {
            return reason = who + " whose starting_time has no rate above 0, and no timestamps",
                   false;
        }
    }
    if (!hasLink(g, "timestamps")) {
        return reason = who + " with neither starting_time and rate nor timestamps", false;
    }
    Id t(H5Dopen2(g, "timestamps", H5P_DEFAULT), H5Dclose);
    Id space(t.valid() ? H5Dget_space(t.get()) : H5I_INVALID_HID, H5Sclose);
    // The rank is checked before the extent is read, because H5Sget_simple_extent_dims writes one
    // number for each dimension and `n` has room for one.
    if (!space.valid() || H5Sget_simple_extent_ndims(space.get()) != 1) {
        return reason = who + " whose timestamps cannot be read", false;
    }
    hsize_t n = 0;
    H5Sget_simple_extent_dims(space.get(), &n, nullptr);
    // Needs s.length, so readSeries must have read the extent of the data before it calls this.
    if (static_cast<int64_t>(n) != s.length) {
        return reason = who + " with " + std::to_string(n) + " timestamps for " +
                        std::to_string(s.length) + " samples",
               false;
    }
    if (n < 2) return reason = who + " with fewer than two timestamps: no rate", false;
    // Read in steps, so that hours of timestamps need no more memory than a frame.
    constexpr hsize_t kStep = 65536;
    // One value more than a step, for the overlap between neighbouring blocks in the loop below.
    std::vector<double> values(kStep + 1);
    // Reads `count` timestamps from index `from` as doubles, whatever real or integer type is
    // stored. `to` must have room for `count` values.
    auto readAt = [&](hsize_t from, hsize_t count, double* to) {
        Id file(H5Dget_space(t.get()), H5Sclose);
        Id memory(H5Screate_simple(1, &count, nullptr), H5Sclose);
        return H5Sselect_hyperslab(file.get(), H5S_SELECT_SET, &from, nullptr, &count, nullptr) >=
                   0 &&
               H5Dread(t.get(), H5T_NATIVE_DOUBLE, memory.get(), file.get(), H5P_DEFAULT, to) >= 0;
    };
    double first = 0.0, last = 0.0;
    if (!readAt(0, 1, &first) || !readAt(n - 1, 1, &last)) {
        return reason = who + " whose timestamps cannot be read", false;
    }
    // The mean interval over the whole series, in seconds: 20001 timestamps from 0 to 1 s give
    // 1/20000 s, so a rate of 20000 Hz.
    const double interval = (last - first) / static_cast<double>(n - 1);
    if (!std::isfinite(interval) || !(interval > 0.0)) {
        return reason = who + " whose timestamps do not increase", false;
    }
    // Blocks overlap by one timestamp, so that the step across a boundary is checked too. With n =
    // 65538 the first block covers indices 0..65536 and the second 65536..65537; without the
    // overlap the step between two blocks would go unseen.
    for (hsize_t from = 0; from + 1 < n; from += kStep) {
        const hsize_t count = std::min<hsize_t>(kStep + 1, n - from);
        if (!readAt(from, count, values.data())) {
            return reason = who + " whose timestamps cannot be read", false;
        }
        for (hsize_t k = 1; k < count; ++k) {
            const double step = values[k] - values[k - 1];
            // Each step may differ from the mean by 1 %: at 50 us that is 0.5 us. Written as a
            // negated <= so that a NaN timestamp is refused as well.
            if (!(std::fabs(step - interval) <= 0.01 * interval)) {
                return reason = who + " whose timestamps are not evenly spaced (at sample " +
                                std::to_string(from + k) + ")",
                       false;
            }
        }
    }
    s.rate = 1.0 / interval;
    return true;
}

// Opens and checks series `name` of /acquisition.
bool readSeries(hid_t file, const std::string& name, const std::string& type, Series& s,
                std::string& reason) {
    s.name = name;
    s.type = type;
    const std::string who = "has a series " + quoted(name);
    s.group = Id(H5Gopen2(file, ("acquisition/" + name).c_str(), H5P_DEFAULT), H5Gclose);
    if (!s.group.valid()) return reason = who + " that cannot be opened", false;
    hid_t g = s.group.get();
    if (!hasLink(g, "data")) return reason = who + " without data", false;
    Id created;
    {
        Id probe(H5Dopen2(g, "data", H5P_DEFAULT), H5Dclose);
        if (!probe.valid()) return reason = who + " whose data cannot be opened", false;
        // The creation properties are kept after the probe is closed: the filters are read from
        // them now and the chunk size further down.
        created = Id(H5Dget_create_plist(probe.get()), H5Pclose);
    }
    // A filter the library lacks fails only at the first read of a chunk: refused here instead.
    const int filters = created.valid() ? H5Pget_nfilters(created.get()) : 0;
    for (int k = 0; k < filters; ++k) {
        unsigned flags = 0, config = 0;
        std::size_t values = 0;
        char filterName[64] = {};
        const H5Z_filter_t id =
            H5Pget_filter2(created.get(), static_cast<unsigned>(k), &flags, &values, nullptr,
                           sizeof filterName, filterName, &config);
        unsigned info = 0;
        // A filter may be registered and yet able only to encode or only to decode, so the decode
        // flag is tested besides availability.
        if (id < 0 || H5Zfilter_avail(id) <= 0 || H5Zget_filter_info(id, &info) < 0 ||
            !(info & H5Z_FILTER_CONFIG_DECODE_ENABLED)) {
            return reason = who + " compressed with filter " + std::to_string(id) +
                            (filterName[0] ? " (" + std::string(filterName) + ")" : "") +
                            ", which this HDF5 library lacks",
                   false;
        }
    }
    Id dataType;
    hsize_t chunk = 0;
    std::size_t elementBytes = 0;  // of one stored sample
    {
        Id probe(H5Dopen2(g, "data", H5P_DEFAULT), H5Dclose);
        dataType = Id(H5Dget_type(probe.get()), H5Tclose);
        Id space(H5Dget_space(probe.get()), H5Sclose);
        if (!space.valid() || H5Sget_simple_extent_ndims(space.get()) != 1) {
            return reason = who + " whose data is not one column of samples", false;
        }
        hsize_t n = 0;
        H5Sget_simple_extent_dims(space.get(), &n, nullptr);
        s.length = static_cast<int64_t>(n);
        if (created.valid() && H5Pget_layout(created.get()) == H5D_CHUNKED) {
            // Only reached for data of one dimension, which is why room for a single chunk length
            // is enough.
            H5Pget_chunk(created.get(), 1, &chunk);
        }
    }
    const H5T_class_t c = dataType.valid() ? H5Tget_class(dataType.get()) : H5T_NO_CLASS;
    if (c != H5T_INTEGER && c != H5T_FLOAT) {
        return reason = who + " whose data are neither integers nor reals", false;
    }
    elementBytes = H5Tget_size(dataType.get());
    // Only signed two-byte integers are passed on as stored counts, in either byte order since
    // HDF5 converts on reading. Unsigned 16-bit data go through the double path, as a value such
    // as 40000 does not fit int16_t.
    s.int16Data = c == H5T_INTEGER && elementBytes == 2 && H5Tget_sign(dataType.get()) == H5T_SGN_2;
    s.elementBytes = elementBytes;
    s.chunk = chunk;
    s.data = Id(H5Dopen2(g, "data", H5P_DEFAULT), H5Dclose);
    if (!s.data.valid()) return reason = who + " whose data cannot be opened", false;
    hid_t d = s.data.get();
    if (!readStringAttribute(d, "unit", s.unit)) {
        return reason = who + " whose data names no unit", false;
    }
    s.toPa = unitToPa(s.unit);
    if (s.toPa == 0.0) {
        return reason = who + " in " + s.unit +
                        ": a current-clamp recording; the program analyses currents",
               false;
    }
    if (s.toPa < 0.0) {
        return reason = who + " in " + quoted(s.unit) + ", not a current (amperes)", false;
    }
    readNumberAttribute(d, "conversion", s.conversion);
    readNumberAttribute(d, "offset", s.offset);
    readNumberAttribute(d, "resolution", s.resolution);
    // A conversion of 0 would turn every sample into the same value, and a non-finite one would
    // spoil them all.
    if (!std::isfinite(s.conversion) || s.conversion == 0.0 || !std::isfinite(s.offset)) {
        return reason = who + " whose conversion or offset is not a usable number", false;
    }
    // NwbSource divides by the sweep length, so an empty series must not get past this point.
    if (s.length < 1) return reason = who + " without samples", false;
    if (!readRate(s, reason)) return false;
    s.hasSweepNumber = readNumberAttribute(g, "sweep_number", s.sweepNumber);
    H5O_info_t info{};
    if (hasLink(g, "electrode") &&
        H5Oget_info_by_name2(g, "electrode", &info, H5O_INFO_BASIC, H5P_DEFAULT) >= 0) {
        s.hasElectrode = true;
        // The object address identifies the electrode within the file: series whose links lead to
        // the same electrode object get the same address, whatever the links look like.
        s.electrode = info.addr;
    }
    return true;
}

// Whether sweeps `a` and `b` can be frames of one recording; the reason when not.
bool sameShape(const Series& a, const Series& b, std::string& reason) {
    const std::string both = "series " + quoted(a.name) + " and " + quoted(b.name);
    const std::string advice = ": they are not mixed (choose one series)";
    // The rates are compared with a relative tolerance, since a rate derived from timestamps
    // carries rounding: at 20000 Hz they may differ by 0.00002 Hz.
    if (std::fabs(a.rate - b.rate) > 1e-9 * a.rate) {
        reason = "has " + both + " at different rates" + advice;
    } else if (a.length != b.length) {
        // Equal lengths are required because NwbSource finds the sweep of a sample by dividing by
        // one common length.
        reason = "has " + both + " of different lengths (" + std::to_string(a.length) + ", " +
                 std::to_string(b.length) + " samples)" + advice;
    } else if (a.int16Data != b.int16Data || a.conversion * a.toPa != b.conversion * b.toPa ||
               a.offset * a.toPa != b.offset * b.toPa) {
        reason = "has " + both + " stored with different types or scales" + advice;
    } else {
        return true;
    }
    return false;
}

// Opens the data of every sweep again with a chunk cache: all of them together hold what two
// frame reads (one per thread of a run) touch at once, at most 64 MB, however many sweeps there
// are, so that memory does not grow with the recording.
bool sizeChunkCaches(std::vector<Series>& sweeps, std::string& reason) {
    const Series& first = sweeps.front();
    const std::size_t frameBytes =
        static_cast<std::size_t>(kAbfMaxContinuousFrame + 4096) * first.elementBytes;
    // Zero when the data are not chunked, which leaves only the frame size in the total.
    const std::size_t chunkBytes = static_cast<std::size_t>(first.chunk) * first.elementBytes;
    const std::size_t total =
        std::clamp<std::size_t>(2 * (frameBytes + 2 * chunkBytes), 1u << 20, 64u << 20);
    // An equal share for each sweep: 64 MB over 100 sweeps is 671088 bytes each.
    const std::size_t each = std::max<std::size_t>(total / sweeps.size(), 4096);
    Id access(H5Pcreate(H5P_DATASET_ACCESS), H5Pclose);
    if (!access.valid() || H5Pset_chunk_cache(access.get(), 521, each, 1.0) < 0) {
        return reason = "cannot be read (no chunk cache)", false;
    }
    for (Series& s : sweeps) {
        s.data = Id(H5Dopen2(s.group.get(), "data", access.get()), H5Dclose);
        if (!s.data.valid()) {
            return reason = "has a series " + quoted(s.name) + " whose data cannot be opened",
                   false;
        }
    }
    return true;
}

class NwbSource final : public StoredSamples {
  public:
    // `sweeps` must not be empty and must have passed sameShape, because the length and sample
    // type of the first stand for all. `scale` and `shift` are used for real samples only.
    NwbSource(Id file, std::vector<Series> sweeps, double scale, double shift)
        : file_(std::move(file)), sweeps_(std::move(sweeps)), scale_(scale), shift_(shift) {
        length_ = sweeps_.front().length;
        int16_ = sweeps_.front().int16Data;
    }

    // Treats the sweeps as laid end to end and copies one stretch per sweep. With sweeps of 1000
    // samples, first = 900 and count = 300 read 100 samples from sweep 0 and then 200 from sweep
    // 1. Returns how many samples were written: fewer than `count` at the end of the recording or
    // after a failed read. `first` must not be negative.
    int read(int64_t first, int count, float* out,
             std::vector<unsigned char>& scratch) const override {
        QuietErrors quiet;
        const int64_t total = length_ * static_cast<int64_t>(sweeps_.size());
        int done = 0;
        while (done < count && first + done < total) {
            const int64_t at = first + done;
            const Series& s = sweeps_[static_cast<std::size_t>(at / length_)];
            const hsize_t from = static_cast<hsize_t>(at % length_);
            const hsize_t n = static_cast<hsize_t>(
                std::min<int64_t>(count - done, length_ - static_cast<int64_t>(from)));
            const std::size_t bytes = n * (int16_ ? sizeof(int16_t) : sizeof(double));
            // The caller's buffer only grows, so repeated reads of one size allocate once.
            if (scratch.size() < bytes) scratch.resize(bytes);
            Id fileSpace(H5Dget_space(s.data.get()), H5Sclose);
            Id memory(H5Screate_simple(1, &n, nullptr), H5Sclose);
            if (!fileSpace.valid() || !memory.valid() ||
                H5Sselect_hyperslab(fileSpace.get(), H5S_SELECT_SET, &from, nullptr, &n, nullptr) <
                    0 ||
                H5Dread(s.data.get(), int16_ ? H5T_NATIVE_INT16 : H5T_NATIVE_DOUBLE, memory.get(),
                        fileSpace.get(), H5P_DEFAULT, scratch.data()) < 0) {
                break;
            }
            float* to = out + done;
            if (int16_) {
                for (hsize_t k = 0; k < n; ++k) {
                    int16_t v;
                    // Copied through memcpy because `scratch` is a plain byte buffer, not an array
                    // of int16_t.
                    std::memcpy(&v, scratch.data() + k * sizeof v, sizeof v);
                    // Integer samples go out as stored counts, unscaled; openNwb gives their scale
                    // and shift in adcScale and adcShift. The real samples below go out in pA
                    // already.
                    to[k] = static_cast<float>(v);
                }
            } else {
                for (hsize_t k = 0; k < n; ++k) {
                    double v;
                    std::memcpy(&v, scratch.data() + k * sizeof v, sizeof v);
                    to[k] = static_cast<float>(v * scale_ + shift_);
                }
            }
            done += static_cast<int>(n);
        }
        return done;
    }

  private:
    // Declared before the sweeps so that it is destroyed after them: the datasets and groups are
    // closed first, then the file.
    Id file_;
    std::vector<Series> sweeps_;
    double scale_;
    double shift_;
    int64_t length_ = 0;
    bool int16_ = false;
};

Id openFile(const std::string& path, std::string& reason) {
    Id file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!file.valid()) reason = "cannot be opened as an HDF5 file";
    return file;
}

}  // namespace

std::vector<std::string> nwbVoltageClampSeries(const std::string& path, std::string& reason) {
    std::vector<std::string> names;
    unsigned char head[8] = {};
    std::size_t got = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    // The first bytes are tested before HDF5 is involved. A file that cannot be opened leaves
    // `got` at 0.
    if (!startsAsHdf5(head, got)) {
        reason = "is not an HDF5 file";
        return names;
    }
    QuietErrors quiet;
    Id file = openFile(path, reason);
    std::vector<TypedName> all;
    if (!file.valid() || !acquisitionSeries(file.get(), all, reason)) return names;
    for (const TypedName& t : all) {
        if (t.type == "VoltageClampSeries") names.push_back(t.name);
    }
    // An empty list with `reason` left as it was means that the file could be read but holds no
    // VoltageClampSeries.
    return names;
}

bool openNwb(const std::string& path, const std::string& series, OpenedSource& out,
             std::string& reason) {
    // Declared first, so it outlives the identifiers below and errors while closing them stay
    // quiet too.
    QuietErrors quiet;
    Id file = openFile(path, reason);
    if (!file.valid()) return false;
    std::vector<TypedName> all;
    if (!acquisitionSeries(file.get(), all, reason)) return false;
    std::vector<Series> sweeps;
    if (!series.empty()) {
        // A series asked for by name may be of any neurodata_type; readSeries still refuses it
        // unless its unit is a current.
        const auto named = std::find_if(all.begin(), all.end(),
                                        [&](const TypedName& t) { return t.name == series; });
        if (named == all.end()) {
            std::vector<std::string> names;
            for (const TypedName& t : all) names.push_back(t.name);
            reason = "holds no series " + quoted(series) + " under /acquisition (it holds: " +
                     (names.empty() ? std::string("none") : listed(names)) + ")";
            return false;
        }
        sweeps.emplace_back();
        if (!readSeries(file.get(), named->name, named->type, sweeps.back(), reason)) return false;
    } else {
        std::vector<const TypedName*> clamp, current;
        for (const TypedName& t : all) {
            if (t.type == "VoltageClampSeries") clamp.push_back(&t);
            if (t.type == "CurrentClampSeries" || t.type == "IZeroClampSeries")
                current.push_back(&t);
        }
        if (clamp.empty()) {
            if (!current.empty()) {
                reason = "holds current-clamp series only (" + current.front()->name +
                         "): the program analyses voltage-clamp currents";
            } else {
                reason = "holds no VoltageClampSeries under /acquisition";
            }
            return false;
        }
        for (const TypedName* t : clamp) {
            Series s;
            if (!readSeries(file.get(), t->name, t->type, s, reason)) return false;
            // The sweeps of the first series: those recorded through the same electrode.
            if (!sweeps.empty()) {
                const Series& head = sweeps.front();
                // Two series without an electrode link count as the same electrode; one with a
                // link and one without do not.
                const bool same = head.hasElectrode == s.hasElectrode &&
                                  (!s.hasElectrode || head.electrode == s.electrode);
                if (!same) continue;
            }
            // `head` refers into `sweeps` and is not used after this, since the vector may move
            // its elements when it grows.
            sweeps.push_back(std::move(s));
        }
        // Sorting needs a number on every sweep; if one lacks it, all stay in name order. The sort
        // is stable, so sweeps with equal numbers keep their name order.
        const bool numbered = std::all_of(sweeps.begin(), sweeps.end(),
                                          [](const Series& s) { return s.hasSweepNumber; });
        if (numbered) {
            std::stable_sort(sweeps.begin(), sweeps.end(), [](const Series& a, const Series& b) {
                return a.sweepNumber < b.sweepNumber;
            });
        }
    }
    for (std::size_t k = 1; k < sweeps.size(); ++k) {
        if (!sameShape(sweeps.front(), sweeps[k], reason)) return false;
    }
    if (!sizeChunkCaches(sweeps, reason)) return false;
    const Series& first = sweeps.front();
    // From here on `out` is overwritten even if a later check fails, so its contents count only
    // when the result is true.
    out = OpenedSource{};
    // Takes the sample interval in microseconds: 20000 Hz gives 50. An empty result means success,
    // and it also clears `reason`.
    reason = fillPlainHeader(out.header, first.length, static_cast<int64_t>(sweeps.size()),
                             1e6 / first.rate, first.int16Data);
    if (!reason.empty()) return false;
    const double scale = first.conversion * first.toPa;
    const double shift = first.offset * first.toPa;
    if (first.int16Data) {
        out.adcScale = static_cast<float>(scale);
        out.adcShift = static_cast<float>(shift);
    } else {
        // Real samples: the step of the digitizer, when the file gives it, for the scan file's
        // counts.
        const double step = first.resolution * first.toPa;
        // A resolution of 1e-13 in amperes gives a step of 0.1 pA. The default of -1 gives a
        // negative step, so 1 pA is used.
        out.adcScale = std::isfinite(step) && step > 0.0 ? static_cast<float>(step) : 1.0f;
        out.adcShift = static_cast<float>(shift);
    }
    // A scale that is finite as a double can still be too large for a float: conversion 1e30 in
    // amperes gives 1e42, beyond the float limit of about 3.4e38.
    if (!std::isfinite(out.adcScale) || !std::isfinite(out.adcShift)) {
        reason = "has a series " + quoted(first.name) + " whose scale is not a usable number";
        return false;
    }
    std::string version;
    readStringAttribute(file.get(), "nwb_version", version);
    out.format.name = version.empty() ? "NWB" : "NWB " + version;
    out.format.analysed = first.name;
    if (sweeps.size() > 1) {
        out.format.analysed +=
            " .. " + sweeps.back().name + " (" + std::to_string(sweeps.size()) + " series)";
    }
    out.format.storedUnit = first.unit;
    out.format.unitToPa = first.toPa;
    out.header.fileBytes = 0;
    // Must come last: it moves `file` and `sweeps` away, and `first` refers into `sweeps`. The
    // source then keeps the file open for as long as it lives.
    out.source = std::make_shared<NwbSource>(std::move(file), std::move(sweeps), scale, shift);
    return true;
}

}  // namespace mv
