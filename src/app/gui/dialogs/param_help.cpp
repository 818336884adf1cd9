/*
 * Holds a fixed table of help texts and answers lookups in it by a parameter row's label. The
 * plain lookup hands out the text as it stands; the tooltip builder starts from the same text and
 * adds a sentence made from the row's own type flags and limits and the table's unit. Both go
 * through one search, so a label unknown to one is unknown to the other. The table is constant and
 * nothing here keeps state, so calls may come in any order and the returned texts stay valid for
 * the whole run.
 */
#include "app/gui/dialogs/param_help.h"

#include <cstring>

#include "base/number_format.h"

namespace mv {

namespace {

// One parameter's help. The entries are tied to the parameter table by label alone, with no index
// or count linking the two, so a row added there without an entry here still works and simply has
// no help. The order of the entries has no effect on a lookup as long as the labels differ.
struct Help {
    // Must equal the row's label character for character, since the search compares whole strings.
    // That includes trailing spaces, as in "Individual traces ", and the option list after the
    // colon of a choice row: renaming one option of the detector row in the parameter table would
    // lose its help until the label is changed here too.
    const char* label;
    // Must not be null, because paramTooltip reads its first character to see whether there is a
    // unit. It is placed after a number or after "Unit:", so it has to read well in both places,
    // as "samples" or "pA/ms" do.
    const char* unit;  // "" for none
    // Written as full sentences ending in a period, because paramTooltip appends its range or unit
    // sentence after a single space and adds no punctuation of its own between the two.
    const char* text;
};

// In the order of the dialog's pages.
constexpr Help kHelp[] = {
    {"Frames", "frame numbers",
     "The frames to analyse, e.g. 1..20 or 3,5,9..12. Set to all frames of a recording when it is "
     "opened alone; narrow it to try parameters on a few frames."},
    {"Axes", "", "Draws time and current axes with ticks around the live traces."},
    {"Cal. pos. (1..25)", "position",
     "Where the calibration bars stand in the live display, 1 (left) to 25 (right); 0 hides "
     "them."},
    {"Enable Sweep Display", "",
     "Shows each frame with its detected events while it is analysed. Off, nothing is drawn, the "
     "run never waits, and a batch runs fastest."},
    {"Individual traces ", "",
     "Sweep-by-sweep review: with the display on, the run waits after every frame until OK "
     "(Enter)."},
    {"Individual events", "",
     "Event-by-event review: with the display on, the run waits after every event until OK."},
    {"Enable live stats", "", "Labels each event in the live display with its measurements."},
    {"Zero Lines?", "", "Draws dashed zero lines in the current and derivative panels."},
    {"Frame length (samples)", "samples",
     "Samples per frame for gap-free recordings (episodic ones use their sweeps unless "
     "overridden). Longer frames mean fewer frames to step through."},
    {"Filtering (Hz)", "Hz",
     "Low-pass filter corner applied to the current before differentiation; 0 switches it off. "
     "Lower it for noisy recordings, at the cost of slower rises."},
    {"Differentiation window (ms)", "ms",
     "The derivative is the current's change over this window. Wider smooths the derivative and "
     "lowers the noise, but blunts fast onsets."},
    {"Diff. trigger ([+-]pa/ms)", "pA/ms",
     "Derivative level an event must pass; its sign is the events' direction (negative for inward "
     "currents). Nearer 0 finds smaller events and more noise: Parameters > Suggest Trigger... "
     "proposes one from the noise."},
    {"Duration of trigger (ms)", "ms",
     "How long the derivative must stay beyond the trigger level. Longer rejects brief noise "
     "spikes; keep it below the differentiation window."},
    {"% trig. level to mark event start", "%",
     "The event's onset is where the derivative first passed this fraction of the trigger level "
     "before the trigger."},
    {"Search for peak over X time (ms)", "ms",
     "How far after the onset the peak is looked for. Raise it for slow-rising events."},
    {"Average peak over X time (ms)", "ms",
     "The amplitude is the current averaged over this window around the peak, against noise."},
    {"Max. PSC duration (ms, else: type I)", "ms",
     "An event not decayed within this time counts as isolated (Type I); 0 switches the test "
     "off."},
    {"PSC decay complete (pA) ", "pA",
     "An event has decayed when the current is back within this much of its baseline; decides "
     "whether the next event overlaps it (Type II, III)."},
    {"Dead time for type I (ms)", "ms",
     "After an isolated event no new Type I event is taken for this time."},
    {"Type I or II baseline (ms)", "ms",
     "Window before the onset whose mean current is the baseline of Type I and II events."},
    {"Type III baseline (ms)", "ms",
     "Baseline window of an event riding on the decay of the previous one (Type III)."},
    {"Events must be larger than X pA", "pA", "Events with a smaller amplitude are not stored."},
    {"Half width > (negative for <)", "ms",
     "Rejects events whose half width is not above this (a negative value: not below its size); "
     "0 switches the test off."},
    {"Inverted amplitude (% of dtctd peak)", "%",
     "An opposite derivative excursion larger than this share of the event's own marks an "
     "artefact (inverted event); 0 switches the test off."},
    {"dI/dt must invert within (ms)", "ms",
     "A true event's derivative turns back within this time; 0 switches the test off."},
    {"Post-rej when inverted within (ms)", "ms",
     "Rejects an event followed by an inverted excursion within this time."},
    {"Pre-rej when inverted within (ms)", "ms",
     "Rejects an event preceded by an inverted excursion within this time."},
    {"Neg. trans. blank thresh. (pA/ms)", "pA/ms",
     "Opposite transients (stimulus artefacts) beyond this derivative blank the triggers around "
     "them; 0 switches blanking off."},
    {"Blank event Xms before trans.", "ms", "Triggers this long before a transient are blanked."},
    {"Blank event Xms after trans.", "ms", "Triggers this long after a transient are blanked."},
    {"Override Frame Length (~gap free)?", "",
     "Cuts episodic recordings into frames of the frame length instead of their sweeps."},
    {"Output Episode Summary?", "",
     "For episodic recordings, writes the per-sweep summary (Z file) with events before, during "
     "and after the stimulus."},
    {"Output raster file?", "", "Writes the event raster (W file) of episodic recordings."},
    {"Output Rasters w/ Epis?", "", "Writes the raster with episode lines (R file)."},
    {"Estimated Tau d,w (ms)", "ms",
     "Expected decay time constant of evoked responses, used by the sweep windows."},
    {"Period to Ignore (ms)", "ms", "Time after the stimulus in which events are not counted."},
    {"Trigger delay (ms)", "ms", "Time of the stimulus from the start of each sweep."},
    {"Direct Exc. period to ignore (ms)", "ms",
     "Time after the stimulus taken by direct excitation, left out."},
    {"Trigger duration (ms)", "ms", "Length of the stimulus epoch in each sweep."},
    {"# of 256pt/blocks to export", "blocks of 256 samples",
     "Raw samples stored around each event in the scan file."},
    {"Export Type 1?", "", "Writes isolated events (Type I) to the result files."},
    {"Export Type 2?", "", "Writes events followed by an overlapping one (Type II)."},
    {"Export Type 3?", "", "Writes events riding on a previous one (Type III)."},
    {"Export Scan", "", "Writes the binary scan file (d.sca) with raw samples around each event."},
    {"Export ASCII", "", "Writes the tab-separated event table (.PRN)."},
    {"Export Summary", "", "Writes the summary statistics (mean, SD, SE, N per type)."},
    {"Auto Shift Baseline", "",
     "Shifts each frame so that its start is at zero current, for drifting recordings."},
    {"Automatic Vertical Scaling:All,One,Ten,Full,Same", "",
     "How the live display's vertical limits are found: from all frames, the first, the first "
     "ten, the full ADC range, or the same as before."},
    {"Maximum Current (pA)", "pA", "Upper limit of the current panel (set by the scaling)."},
    {"Minimum Current (pA)", "pA", "Lower limit of the current panel."},
    {"Maximum dI/dt (pA/ms)", "pA/ms", "Upper limit of the derivative panel."},
    {"Minimum dI/dt (pA/ms)", "pA/ms", "Lower limit of the derivative panel."},
    // The [Deconvolution] page.
    {"Detector:Derivative,Template deconvolution,Both,Template fit,All three", "",
     "How events are found: the derivative trigger, deconvolution by the event template, both of "
     "these, the prewhitened template fit, or all three (each event measured once; "
     "NAME_methods.tsv says which method found it)."},
    {"Template rise tau (ms)", "ms",
     "Rise time constant of the deconvolution template (a difference of exponentials)."},
    {"Template decay tau (ms)", "ms", "Decay time constant of the deconvolution template."},
    {"Deconvolution threshold (SD)", "SDs of the deconvolved noise",
     "Level a peak of the deconvolved trace must pass, in SDs of its noise."},
    {"Deconvolution band limit (Hz)", "Hz", "Gaussian band limit of the deconvolved trace."},
    {"Min. gap between events (ms)", "ms",
     "Peaks of the deconvolved trace closer than this count as one event."},
    {"Whiten from quiet stretches?", "",
     "Weakens the frequencies where the noise of quiet stretches is strong, before deconvolving."},
    {"Remove mains hum?", "",
     "Notches the mains frequency and its harmonics out of the current before the low-pass filter, "
     "for both detectors."},
    {"Mains frequency (Hz, 0: measure)", "Hz",
     "Mains frequency, 45 to 65 Hz; 0 takes the strongest spectral line between 45 and 65 Hz of "
     "each recording."},
    {"Template fit threshold (SD)", "SDs of the criterion's noise",
     "Level the template fit's criterion (the fitted scale over its standard error, current and "
     "template whitened) must pass, in SDs of its noise."},
};

// Walks the table from the top and returns the first entry with this label. The pointer leads into
// the constant table, so callers may keep it and must not free it. A linear search is enough for a
// table this short.
const Help* find(const std::string& label) {
    for (const Help& h : kHelp) {
        // Compares the characters, as one side is a std::string; there is no trimming and no
        // folding of case, so "frames" does not find "Frames".
        if (label == h.label) return &h;
    }
    // An unknown label is an ordinary result, not an error; both callers test for it.
    return nullptr;
}

}  // namespace

// Gives the bare text without range or unit, for callers that have only a label and no row at
// hand. The pointer belongs to the table and outlives the call.
const char* paramHelpText(const std::string& label) {
    const Help* h = find(label);
    return h ? h->text : nullptr;
}

// Builds the text in up to two parts: the help text, then at most one more sentence. A checked
// number or text row gets its range, with the unit after the upper limit; otherwise a row with a
// unit gets the unit alone; a row with neither keeps the help text unchanged. With limits 0 and 65
// the mains frequency row would end in " Range: 0 to 65 Hz.", and without the range flag in "
// Unit: Hz.".
std::string paramTooltip(const ParamEntry& row) {
    // A row may have no label. The null pointer is replaced before the call because building a
    // std::string from null is undefined behaviour.
    const Help* h = find(row.label ? row.label : "");
    // A row without an entry gets an empty tooltip, even if it has a range that could be shown.
    if (!h) return {};
    std::string tip = h->text;
    // The kind says how the value is stored, while the range flag is tested separately below,
    // since a row can be a number without having its limits checked.
    const bool number = rowKind(row) == PT_INT || rowKind(row) == PT_REAL;
    const bool ranged = (row.typeFlags & PT_RANGE) != 0;
    // Text rows are let in as well, because a text such as a list of frame numbers can have limits
    // for the numbers in it. A row of another kind that carries the range flag falls through to
    // the unit branch, so its limits are not shown.
    if (ranged && (number || rowKind(row) == PT_TEXT)) {
        // Six significant digits are as many as a float is sure to hold, so the cast adds no stray
        // digits to a limit such as 0.1.
        tip += " Range: " + formatSignificant(static_cast<float>(row.minValue), 6) + " to " +
               formatSignificant(static_cast<float>(row.maxValue), 6);
        // The unit is written once, after the upper limit, and covers both numbers.
        if (*h->unit) tip += std::string(" ") + h->unit;
        tip += ".";
    } else if (*h->unit) {
        // Reached for rows whose range is not shown, so the unit is not named twice in one
        // tooltip.
        tip += std::string(" Unit: ") + h->unit + ".";
    }
    return tip;
}

}  // namespace mv
