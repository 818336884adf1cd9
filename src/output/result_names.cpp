/*
 * Gives each result file of a batch its name and path, and keeps two results from getting the same
 * one. claimResultFile forms the usual name and looks up its resolved path among the taken ones;
 * if another result holds it, the second form and then numbered forms are tried until one is free.
 * The path settled on is recorded, so the outcome depends on the order of the claims. Only names
 * claimed through the same ResultNames count: a file already on disk does not make a name taken.
 */
#include "output/result_names.h"

#include <filesystem>
#include <system_error>

#include "output/output_file.h"
#include "output/output_names.h"
#include "platform/host.h"

namespace mv {

namespace {

constexpr const char* kTableEnding = ".PRN";
constexpr const char* kScanEnding = "d.sca";

char markerOf(ResultKind kind) {
    switch (kind) {
        case ResultKind::summary:
            return 'S';
        case ResultKind::episodeSummary:
            return 'Z';
        case ResultKind::raster:
            return 'W';
        case ResultKind::rasterEpisodes:
            return 'R';
        default:
            // Event tables and scan files carry no marker; the callers handle these kinds before
            // asking for one.
            return 0;
    }
}

// `path` moved into `directory`; left where it is when the directory is empty.
std::string inDirectory(const std::string& directory, const std::string& path) {
    if (directory.empty()) return path;
    std::string joined = directory;
    if (joined.back() != '/' && joined.back() != '\\') joined += '/';
    // Only the file name is carried over: "data/a.PRN" moved into "out" gives "out/a.PRN".
    return joined + path.substr(fileNameStart(path));
}

// A text result: `name` as formed, created with its file name upper-cased.
ResultFile textResult(const std::string& name) {
    // With an empty directory outputTextPath adds nothing in front and only upper-cases the file
    // name.
    return {name, outputTextPath("", name)};
}

// `text` with `insert` put in front of its last `ending`.
std::string beforeEnding(const std::string& text, const std::string& ending,
                         const std::string& insert) {
    // Cuts by length without looking, so `text` must really end in `ending`. Upper-casing a
    // created path does not disturb this, as ".PRN" is in capitals already.
    return text.substr(0, text.size() - ending.size()) + insert + ending;
}

ResultFile secondForm(const std::string& directory, const std::string& dataFile, ResultKind kind,
                      const ResultFile& usual) {
    // Returning the usual name makes the caller go straight on to "_2".
    if (kind == ResultKind::scan) return usual;
    const std::string table = eventTablePath(dataFile);
    if (kind == ResultKind::eventTable) {
        const std::size_t start = fileNameStart(table);
        // The suffix is added after the path was upper-cased and keeps its own letter case, so
        // recordings whose names differ only in case still get different files.
        const std::string suffix =
            "_" + table.substr(start, table.size() - start - std::string(kTableEnding).size());
        return {beforeEnding(usual.name, kTableEnding, suffix),
                beforeEnding(usual.path, kTableEnding, suffix)};
    }
    // The usual name loses a character to the marker, so "08901003" and "08901103" both give
    // "08901S03.PRN"; inserting the marker keeps the character that tells them apart.
    return textResult(inDirectory(directory, insertedMarkerPath(table, markerOf(kind))));
}

ResultFile numbered(const ResultFile& file, ResultKind kind, int n) {
    const std::string ending = kind == ResultKind::scan ? kScanEnding : kTableEnding;
    const std::string suffix = "_" + std::to_string(n);
    return {beforeEnding(file.name, ending, suffix), beforeEnding(file.path, ending, suffix)};
}

// The path made absolute with its folder resolved (links, "." and ".."), so that two spellings of
// one file compare equal, whether the file exists yet or not.
std::string resolved(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) return path;
    // weakly_canonical follows links in the part of the path that exists and tidies the rest by
    // its text, so a file not yet created resolves too. If it fails, the text alone is tidied.
    const std::filesystem::path p = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal().string() : p.string();
}

std::string fileNameOf(const std::string& path) {
    return path.substr(fileNameStart(path));
}

void reportRenaming(Host& host, const std::string& dataFile, ResultKind kind,
                    const std::string& wanted, const ResultNames::Owner& owner,
                    const std::string& got) {
    const std::string holder =
        fileNameOf(wanted) + " holds the " + resultKindLabel(owner.kind) + " of " + owner.given;
    const std::string label = resultKindLabel(kind);
    FileProblem problem;
    problem.kind = FileProblem::Kind::warning;
    problem.file = dataFile;
    problem.reason = holder + "; " + label + " written as " + fileNameOf(got);
    fileWarningBox(host,
                   "The " + label + " of " + dataFile + " was written as " + fileNameOf(got) +
                       ": " + holder + ".",
                   problem);
}

}  // namespace

const char* resultKindLabel(ResultKind kind) {
    switch (kind) {
        case ResultKind::eventTable:
            return "event table";
        case ResultKind::summary:
            return "summary statistics";
        case ResultKind::episodeSummary:
            return "episode summary";
        case ResultKind::raster:
            return "raster file";
        case ResultKind::rasterEpisodes:
            return "raster file with episode lines";
        case ResultKind::scan:
            return "scan file";
    }
    return "result file";
}

ResultFile usualResultFile(const std::string& directory, const std::string& dataFile,
                           ResultKind kind) {
    if (kind == ResultKind::scan) {
        const std::string scan = inDirectory(directory, scanFilePath(dataFile));
        return {scan, scan};
    }
    const std::string table = inDirectory(directory, eventTablePath(dataFile));
    if (kind == ResultKind::eventTable) return textResult(table);
    return textResult(markedPath(table, markerOf(kind)));
}

ResultFile claimResultFile(ResultNames& names, const std::string& dataFile, ResultKind kind,
                           Host& host) {
    const std::string recording = resolved(dataFile);
    // A name also counts as free for the recording and kind that already hold it, so a repeated
    // claim gets the same name back and no "_2".
    const auto isFree = [&](const ResultFile& file) {
        const auto it = names.taken.find(resolved(file.path));
        return it == names.taken.end() ||
               (it->second.recording == recording && it->second.kind == kind);
    };
    const ResultFile usual = usualResultFile(names.directory, dataFile, kind);
    ResultFile got = usual;
    if (!isFree(usual)) {
        const ResultFile second = secondForm(names.directory, dataFile, kind, usual);
        got = second;
        // Each try starts from `second`, not from the last try, so the numbers do not pile up:
        // "_2", then "_3", never "_2_3".
        for (int n = 2; !isFree(got); ++n) got = numbered(second, kind, n);
        ++names.renamed;
        // The usual path is known to be in the map here, since isFree just found it held, so
        // operator[] adds no empty entry.
        reportRenaming(host, dataFile, kind, usual.path, names.taken[resolved(usual.path)],
                       got.path);
    }
    // Both spellings are kept: the resolved one to compare recordings, the given one for messages.
    names.taken[resolved(got.path)] = {recording, dataFile, kind};
    got.group = names.group;
    return got;
}

}  // namespace mv
