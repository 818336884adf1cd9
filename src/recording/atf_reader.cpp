/*
 * Reads a tab- or comma-separated text of samples into one vector of pA values, sweep after sweep,
 * and offers it as a sample source. openAtf loads the whole file, parseAtf checks and converts it
 * in a single forward pass, and the resulting table fills the header, format and source of the
 * OpenedSource. Lines is the one cursor over the text, so counts, records, titles and rows have to
 * be consumed in that order. Parsing works on string_views into the text, which must outlive the
 * pass; the table owns its data.
 */
#include "recording/atf_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

namespace mv {

namespace {

// One line at a time, with its number (from 1) for the messages.
struct Lines {
    std::string_view text;
    std::size_t at = 0;
    int64_t number = 0;
    // An empty line in the middle is returned as an empty view, but a newline ending the text
    // yields no extra line. The carriage return of CRLF files is dropped. The number counts every
    // line returned, blank ones included, so messages match a text editor.
    bool next(std::string_view& line) {
        if (at >= text.size()) return false;
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        ++number;
        return true;
    }
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view unquoted(std::string_view s) {
    s = trimmed(s);
    // Quotes go only as a pair; a lone quote stays part of the text, and blanks inside the quotes
    // are kept.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

// The fields of a line: split at tabs, or at commas when the line holds no tab.
void splitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    // In a line with tabs, commas stay inside the fields, which is how parseAtf can recognise a
    // decimal comma. The choice is made anew for each line.
    const char separator = line.find('\t') != std::string_view::npos ? '\t' : ',';
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        // For the last field the count is npos, which substr takes as the rest of the line.
        fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // A separator ending the line is no further field.
    if (fields.size() > 1 && trimmed(fields.back()).empty()) fields.pop_back();
}

// from_chars ignores the locale but accepts neither blanks nor a leading plus, so both are removed
// first. The whole field has to be consumed: "1,5" and "12x" fail, and so does "8.0" when T is an
// integer.
template <typename T>
bool parseNumber(std::string_view field, T& value) {
    field = trimmed(field);
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return false;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return ec == std::errc() && end == field.data() + field.size();
}

// The text in a title's last parentheses ("Trace #1 (pA)" -> "pA"); empty when none.
std::string_view unitOf(std::string_view title) {
    const std::size_t close = title.rfind(')');
    // Searching backwards from the closing parenthesis keeps open before close. Without a closing
    // one this searches the whole title, which does no harm as the next line returns empty.
    const std::size_t open = title.rfind('(', close);
    if (close == std::string_view::npos || open == std::string_view::npos) return {};
    return trimmed(title.substr(open + 1, close - open - 1));
}

// Factor to pA of a current unit; 0 for a voltage, -1 for anything else.
double currentFactor(std::string_view unit) {
    if (unit == "pA") return 1.0;
    if (unit == "nA") return 1e3;
    // The micro sign is spelled as its UTF-8 bytes. The literal is split before the A because A is
    // a hex digit and would otherwise be read as part of the escape.
    if (unit == "uA" || unit ==
                            "\xC2\xB5"
                            "A")
        return 1e6;
    if (unit == "mA") return 1e9;
    if (unit == "A") return 1e12;
    if (unit == "fA") return 1e-3;
    if (unit == "mV" || unit == "V" || unit == "uV" ||
        unit ==
            "\xC2\xB5"
            "V")
        return 0.0;
    return -1.0;
}

// Factor to µs of a time unit; 0 when unknown.
double timeFactor(std::string_view unit) {
    // A time title without a unit counts as seconds.
    if (unit.empty() || unit == "s") return 1e6;
    if (unit == "ms") return 1e3;
    if (unit == "us" || unit ==
                            "\xC2\xB5"
                            "s")
        return 1.0;
    return 0.0;
}

std::string quote(std::string_view s) {
    // Cut to 60 bytes so that a long line cannot flood the message.
    return "\"" + std::string(s.substr(0, 60)) + "\"";
}

}  // namespace

// The table is emptied at the start and filled after the last check, so a failed parse leaves it
// empty. Failing returns use the comma operator: they assign the reason, then return false.
bool parseAtf(std::string_view text, AtfTable& table, std::string& reason) {
    table = AtfTable{};
    // A leading byte 0xEF is taken as the start of the three-byte UTF-8 mark, which would
    // otherwise hide the "ATF" signature.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF) text.remove_prefix(3);
    Lines lines{text};
    std::string_view line;
    std::vector<std::string_view> fields;
    if (!lines.next(line)) return reason = "is empty", false;
    splitFields(line, fields);
    if (fields.empty() || unquoted(fields[0]).substr(0, 3) != "ATF") {
        return reason = "is not an Axon text file (no \"ATF\" first line)", false;
    }
    std::string_view version = fields.size() > 1 ? unquoted(fields[1]) : std::string_view{};
    // The version may share the first field: "ATF 1.0" without a separator leaves " 1.0" after the
    // signature, trimmed to "1.0".
    if (fields.size() == 1 && unquoted(fields[0]).size() > 3)
        version = trimmed(unquoted(fields[0]).substr(3));
    double versionNumber = 0.0;
    if (!parseNumber(version, versionNumber) || versionNumber < 1.0 || versionNumber >= 2.0) {
        return reason =
                   "is an Axon text file of version " + quote(version) + " (version 1.0 is read)",
               false;
    }
    if (!lines.next(line)) return reason = "ends after its first line", false;
    splitFields(line, fields);
    int64_t records = 0, columns = 0;
    if (fields.size() < 2 || !parseNumber(fields[0], records) || !parseNumber(fields[1], columns) ||
        records < 0 || columns < 0) {
        return reason = "has no counts of header records and columns on line 2", false;
    }
    if (columns < 2) {
        return reason = "has " + std::to_string(columns) +
                        " column(s): it needs a time column and a signal column",
               false;
    }
    if (columns > 100000) return reason = "announces more than 100000 columns", false;
    std::vector<std::string> signals;
    // Records are skipped by count, not by content, so the announced number decides which line is
    // taken as the titles. A count that is too large ends at the end of the text.
    for (int64_t r = 0; r < records; ++r) {
        if (!lines.next(line)) {
            return reason = "ends inside its " + std::to_string(records) + " header records", false;
        }
        splitFields(line, fields);
        if (!fields.empty() && unquoted(fields[0]).starts_with("Signals=")) {
            signals.clear();
            // Skips the 8 characters of "Signals=". A name may follow directly or start in the
            // next field; either way signals[k] belongs to column k + 1, as column 0 is the time.
            // A later Signals record replaces an earlier one.
            std::string_view first = unquoted(fields[0]).substr(8);
            if (!first.empty()) signals.emplace_back(first);
            for (std::size_t k = 1; k < fields.size(); ++k)
                signals.emplace_back(unquoted(fields[k]));
        }
    }
    if (!lines.next(line)) return reason = "ends before its column titles", false;
    splitFields(line, fields);
    std::vector<std::string> titles;
    for (std::string_view f : fields) titles.emplace_back(unquoted(f));
    if (static_cast<int64_t>(titles.size()) != columns) {
        return reason = "has " + std::to_string(titles.size()) + " column titles but announces " +
                        std::to_string(columns) + " columns (a column is missing)",
               false;
    }
    if (!std::string_view(titles[0]).starts_with("Time")) {
        return reason = "has no time column (its first column is " + quote(titles[0]) + ")", false;
    }
    const double toUs = timeFactor(unitOf(titles[0]));
    if (toUs == 0.0) {
        return reason = "has a time column in an unknown unit " + quote(unitOf(titles[0])), false;
    }
    // The analysed columns: those of the second column's signal.
    std::vector<int64_t> analysed{1};
    // The names are used only when there is exactly one for each column after the time; otherwise
    // the titles decide.
    const bool bySignal = static_cast<int64_t>(signals.size()) == columns - 1;
    const bool traces = std::string_view(titles[1]).starts_with("Trace #");
    for (int64_t c = 2; c < columns; ++c) {
        const std::string_view title = titles[static_cast<std::size_t>(c)];
        if (title.starts_with("Time")) continue;
        // With signals Im, Vm, Im, Vm the columns 1 and 3 are analysed. The offset c - 1 skips the
        // time column, which has no signal name.
        if (bySignal ? signals[static_cast<std::size_t>(c - 1)] == signals[0]
                     : traces && title.starts_with("Trace #")) {
            analysed.push_back(c);
        }
    }
    const std::string_view unit = unitOf(titles[1]);
    for (int64_t c : analysed) {
        // One factor scales all analysed columns, so their units have to be spelled alike.
        if (unitOf(titles[static_cast<std::size_t>(c)]) != unit) {
            return reason = "has columns of one signal in different units (" + quote(titles[1]) +
                            ", " + quote(titles[static_cast<std::size_t>(c)]) + ")",
                   false;
        }
    }
    const double factor = currentFactor(unit);
    if (factor == 0.0) {
        return reason = "holds a voltage (" + quote(titles[1]) +
                        "): a current-clamp recording; the program analyses currents",
               false;
    }
    if (factor < 0.0) {
        return reason = "names no current unit in its column " + quote(titles[1]) +
                        " (pA, nA, A expected)",
               false;
    }
    // Rows cut across the sweeps, so each sweep collects its own values here and they are joined
    // at the end.
    std::vector<std::vector<float>> sweeps(analysed.size());
    double firstTime = 0.0, lastTime = 0.0, previous = 0.0, firstStep = 0.0;
    int64_t rows = 0;
    while (lines.next(line)) {
        if (trimmed(line).empty()) continue;
        splitFields(line, fields);
        // splitFields drops an empty last field, so a row whose last value is empty is reported
        // here as one value short.
        if (static_cast<int64_t>(fields.size()) != columns) {
            return reason = "has " + std::to_string(fields.size()) + " values on line " +
                            std::to_string(lines.number) + " where it has " +
                            std::to_string(columns) + " columns (ragged rows)",
                   false;
        }
        // Words the reason for a field that failed to parse and returns false, so the caller can
        // return its result directly.
        const auto bad = [&](std::string_view field) {
            const std::string_view f = trimmed(field);
            if (f.find(',') != std::string_view::npos) {
                reason = "writes a decimal comma on line " + std::to_string(lines.number) + " (" +
                         quote(f) + "): numbers need a decimal point";
            } else if (f.empty()) {
                reason =
                    "has an empty value on line " + std::to_string(lines.number) + " (ragged rows)";
            } else {
                reason = "has a value that is not a number on line " +
                         std::to_string(lines.number) + " (" + quote(f) + ")";
            }
            return false;
        };
        double t = 0.0;
        if (!parseNumber(fields[0], t) || !std::isfinite(t)) return bad(fields[0]);
        if (rows == 0) firstTime = t;
        if (rows == 1) firstStep = t - previous;
        if (rows >= 2) {
            const double step = t - previous;
            // Each step is compared with the first one, within 1 % to allow for rounded times: a
            // first step of 0.1 accepts about 0.099 to 0.101. Equal zero or negative steps pass
            // here and are refused after the loop.
            if (!(std::fabs(step - firstStep) <= 0.01 * std::fabs(firstStep))) {
                return reason = "has times that are not evenly spaced (line " +
                                std::to_string(lines.number) + ")",
                       false;
            }
        }
        previous = lastTime = t;
        for (std::size_t k = 0; k < analysed.size(); ++k) {
            float v = 0.0f;
            const std::string_view field = fields[static_cast<std::size_t>(analysed[k])];
            if (!parseNumber(field, v)) return bad(field);
            // Values already in pA skip the multiplication and stay as parsed; 0.25 nA becomes 250
            // pA.
            if (factor != 1.0) v = static_cast<float>(static_cast<double>(v) * factor);
            sweeps[k].push_back(v);
        }
        ++rows;
    }
    if (rows == 0) return reason = "holds no samples", false;
    if (rows == 1) return reason = "holds one row only: no sample interval", false;
    if (!(firstStep > 0.0)) return reason = "has times that do not increase", false;
    table.rows = rows;
    table.sweeps = static_cast<int64_t>(analysed.size());
    // Averaged over all steps, which evens out the rounding of single times: 1001 rows from 0 to
    // 100 ms give 100 / 1000 × 1000 = 100 µs.
    table.intervalUs = (lastTime - firstTime) / static_cast<double>(rows - 1) * toUs;
    table.unit = std::string(unit);
    table.unitToPa = factor;
    table.analysed = titles[1];
    if (analysed.size() > 1) {
        table.analysed += " .. " + titles[static_cast<std::size_t>(analysed.back())];
    }
    table.samples.reserve(static_cast<std::size_t>(rows) * analysed.size());
    for (auto& s : sweeps) {
        table.samples.insert(table.samples.end(), s.begin(), s.end());
        // Swapping with an empty vector releases the sweep's memory at once, where clear() would
        // keep its capacity; this limits how long the data exists twice.
        std::vector<float>().swap(s);
    }
    return true;
}

namespace {

// Serves samples from a vector it owns. The vector does not change after construction, and read
// leaves its scratch buffer argument untouched.
class MemorySource final : public StoredSamples {
  public:
    explicit MemorySource(std::vector<float> samples) : samples_(std::move(samples)) {}
    int read(int64_t first, int count, float* out, std::vector<unsigned char>&) const override {
        const int64_t size = static_cast<int64_t>(samples_.size());
        if (first < 0 || first >= size || count <= 0) return 0;
        // A request past the end is shortened: with 1000 samples, reading 50 from 990 returns 10.
        const int n = static_cast<int>(std::min<int64_t>(count, size - first));
        std::copy_n(samples_.begin() + first, n, out);
        return n;
    }

  private:
    std::vector<float> samples_;
};

}  // namespace

bool openAtf(const std::string& path, OpenedSource& out, std::string& reason) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return reason = "cannot be opened for reading", false;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return reason = "could not be read", false;
    AtfTable table;
    if (!parseAtf(text, table, reason)) return false;
    // Reset after parsing, so a file that fails to open or parse leaves out as it was; a refusal
    // by fillPlainHeader does not.
    out = OpenedSource{};
    // An empty string means success here.
    reason = fillPlainHeader(out.header, table.rows, table.sweeps, table.intervalUs, false);
    if (!reason.empty()) return false;
    out.header.fileBytes = static_cast<int64_t>(text.size());
    // Text values carry no digitizer step: counts in the scan file are whole pA.
    out.adcScale = 1.0f;
    out.adcShift = 0.0f;
    out.format.name = "ATF 1.0";
    out.format.analysed = table.analysed;
    out.format.storedUnit = table.unit;
    out.format.unitToPa = table.unitToPa;
    // Moves the samples out of the table, so this comes after the other uses of it.
    out.source = std::make_shared<MemorySource>(std::move(table.samples));
    return true;
}

}  // namespace mv
