// Reading an event table file back: its path line, header and one row per event, with the
// values the review shows (as printed, so only as precise as the table).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "detect/event_row.h"

namespace mv {

struct EventTableFile {
    std::string bytes;           // the whole file as read
    std::vector<EventRow> rows;  // values as printed; baseline unknown (0)
    bool episodic = false;       // the three sweep columns are present
};

// Nothing, with `error` saying what is wrong ("line 7: 9 cells, 13 expected"), when the file
// cannot be read or is not an event table.
std::optional<EventTableFile> readEventTableFile(const std::string& path, std::string& error);

// The same for bytes already read.
std::optional<EventTableFile> parseEventTable(const std::string& bytes, std::string& error);

// The whole file; nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace mv
