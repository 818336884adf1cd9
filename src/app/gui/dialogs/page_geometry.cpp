/*
 * Turns table rows into pixel boxes by walking down a page with a running y, which each placed row
 * moves on by its own pitch: fixed for edit and check boxes, dependent on the line count for
 * choice groups. Choice labels are split into a caption and option names, and the measured width
 * of each name decides where a line breaks. A pass over the whole table finds the width its labels
 * need, and the button bar hangs below the bottom the caller passes in. No state is kept between
 * calls.
 */
#include "app/gui/dialogs/page_geometry.h"

#include <algorithm>
#include <cstring>

namespace mv {

namespace {

int trunc(double v) {
    return static_cast<int>(v);
}

// 5 percent of 357 is 17.85, so the result is 17.
int pct(int width, int percent) {
    return trunc(width * 0.01 * percent);
}

// A dialog without a page layout counts as having no pages, so layoutPage returns before it reads
// the layout.
int pageCount(const GuiDialog& descriptor) {
    return descriptor.settings.pages ? descriptor.settings.pages->pageSizes[0] : 0;
}

// Lays out the options of a choice group starting at `y`; returns the row pitch. The options
// start below the group's caption, which the style draws above the group's frame.
int layoutChoice(const GuiDialog& descriptor, RowGeometry& g, int xv, int y, int span, int th,
                 bool& tooMany, const TextWidth& textWidth) {
    // With a text height of 16 an option is 20 high, lines are 19 apart and the first one starts
    // 19 below the group's top.
    const int ch = trunc(1.3 * th);
    const int ls = trunc(1.2 * th);
    const int optionTop = trunc(1.2 * th);
    int optX = xv + descriptor.look.optionIndent;
    int optY = y + optionTop;
    g.optionNames = choiceNames(descriptor.settings.table[g.row].label);
    // Option identifiers are spaced 15 per group, so a 16th option would share its number with the
    // first option of the next group.
    if (static_cast<int>(g.optionNames.size()) > kMaxGroupOptions) {
        g.optionNames.resize(kMaxGroupOptions);
        tooMany = true;
    }
    int lines = 1;
    for (const std::string& name : g.optionNames) {
        const int width = textWidth(name) + descriptor.look.optionPad;
        // A new line starts where the option would pass the group's width (measured from the
        // value column's left edge, as the option lines are indented); a line holds at least one.
        if (optX + width > span + descriptor.look.optionIndent &&
            optX > xv + descriptor.look.optionIndent) {
            optX = xv + descriptor.look.optionIndent;
            optY += ls;
            ++lines;
        }
        g.options.push_back({optX, optY, width, ch});
        optX += width + descriptor.look.optionGap;
    }
    // Two lines at a text height of 16 give 19 + 20 + 19 + 5 = 63 for the frame; the returned
    // pitch adds 8 of space, so the next row starts 71 lower.
    const int height = optionTop + ch + (lines - 1) * ls + th / 3;
    g.groupBox = {xv, y, span, height};
    return height + th / 2;
}

}  // namespace

std::string choiceCaption(const char* label) {
    const std::string text = label ? label : "";
    // Without a colon, find returns npos and substr then yields the whole label.
    return text.substr(0, text.find(':'));
}

// Splits "Mode:Fast,Slow" into "Fast" and "Slow". A label without a colon gives no names, while
// "Mode:" gives one empty name, because a name is stored before the search for a comma can end the
// loop. Spaces are kept.
std::vector<std::string> choiceNames(const char* label) {
    const std::string text = label ? label : "";
    std::vector<std::string> names;
    const auto colon = text.find(':');
    if (colon == std::string::npos) return names;
    std::size_t start = colon + 1;
    while (true) {
        const auto comma = text.find(',', start);
        // For the last name `comma` is npos, and the huge length that results is cut by substr at
        // the end of the text.
        names.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

PageGeometry layoutPage(const GuiDialog& descriptor, int page, int width, int th, int top,
                        const TextWidth& textWidth) {
    PageGeometry geometry;
    // The result for a missing table or a page out of range has no rows and a bottom of 0.
    if (!descriptor.settings.table || page < 0 || page >= pageCount(descriptor)) return geometry;
    const int xv = pct(width, descriptor.look.valueLeftPct);
    const int wv = pct(width, descriptor.look.valueWidthPct);
    const int xl = pct(width, descriptor.look.labelLeftPct);
    const int wl = pct(width, descriptor.look.labelWidthPct);
    const int ch = trunc(1.3 * th);
    // At a text height of 16 a control is 20 high and rows are 26 apart, leaving 6 between them.
    const int p = trunc(1.3 * ch);
    int y = trunc(0.6 * th) + top;

    const int first = firstRowOfPage(*descriptor.settings.pages, page);
    int rows = descriptor.settings.pages->pageSizes[page + 1];
    if (rows > kMaxPageRows) {
        rows = kMaxPageRows;
        geometry.tooMany = true;
    }
    int groups = 0;
    for (int j = 0; j < rows; ++j) {
        RowGeometry g;
        // Rows are numbered within the table, not the page, so leaving one out does not renumber
        // the others.
        g.row = first + j;
        int pitch = p;
        switch (rowKind(descriptor.settings.table[g.row])) {
            case PT_TEXT:
            case PT_INT:
            case PT_REAL:
                g.value = {xv, y, wv, ch};
                g.label = {xl, y + th / 4, wl, ch};
                break;
            case PT_YESNO:
            case PT_ONOFF:
                g.value = {xv, y, wv + wl, ch};
                break;
            case PT_CHOICE:
                if (groups >= kMaxChoiceRows) {
                    geometry.tooMany = true;
                    // Continues the row loop, not the switch: the row gets no box and no pitch,
                    // and the next one moves up into its place.
                    continue;
                }
                g.group = groups++;
                pitch =
                    layoutChoice(descriptor, g, xv, y, wv + wl, th, geometry.tooMany, textWidth);
                break;
            default:
                continue;
        }
        geometry.rows.push_back(std::move(g));
        y += pitch;
    }
    geometry.bottom = y;
    return geometry;
}

// Reverses the percentage shares of layoutPage: a text of 160 pixels in a column of 64 percent
// needs a page of 160 * 100 / 64 = 250. The widest need of the table wins, since one width serves
// every page.
int minimumPageWidth(const GuiDialog& descriptor, int th, const TextWidth& textWidth) {
    if (!descriptor.settings.table || !descriptor.settings.pages) return 0;
    const int rows = tableRowCount(*descriptor.settings.pages);
    // Room beside a check box's text for its indicator, and around a label's text.
    const int indicator = 2 * th;
    const int margin = th / 2;
    double needed = 0;
    for (int r = 0; r < rows; ++r) {
        const ParamEntry& e = descriptor.settings.table[r];
        if (!e.label) continue;
        double share = 0;
        int text = 0;
        switch (rowKind(e)) {
            case PT_TEXT:
            case PT_INT:
            case PT_REAL:
                share = descriptor.look.labelWidthPct;
                text = textWidth(e.label) + margin;
                break;
            case PT_YESNO:
            case PT_ONOFF:
                share = descriptor.look.valueWidthPct + descriptor.look.labelWidthPct;
                text = textWidth(e.label) + indicator;
                break;
            case PT_CHOICE:
                share = descriptor.look.valueWidthPct + descriptor.look.labelWidthPct;
                text = textWidth(choiceCaption(e.label)) + indicator;
                break;
            default:
                continue;
        }
        // A share of 0 cannot hold text at any width and would divide by zero.
        if (share > 0) needed = std::max(needed, text * 100.0 / share);
    }
    // The extra pixel makes up for the fraction dropped here, so the column does not come out
    // narrower than its text.
    return static_cast<int>(needed) + 1;
}

ButtonBar layoutButtons(const GuiDialog& descriptor, int width, int th, int pageBottom) {
    ButtonBar bar;
    std::vector<int> ids;
    if (descriptor.look.goButton) ids.push_back(kGoId);
    if (descriptor.look.openButton) ids.push_back(kOpenId);
    if (descriptor.settings.mainWindowMode == 'N') {
        ids.push_back(kExitId);
    } else {
        ids.push_back(kOkId);
        ids.push_back(kCancelId);
    }
    // At least one button is always present, Exit or the pair OK and Cancel, so the divisions by n
    // below are defined.
    const int n = static_cast<int>(ids.size());
    int w = trunc(3.6 * th);
    // Four buttons at a text height of 16 want 4 * 57 = 228 pixels. On a width of 200 they shrink
    // to 45 each, and the gaps become (200 - 180) / 5 = 4.
    if (n * w > width) w = trunc(width * 0.9 / n);
    const int gap = (width - n * w) / (n + 1);
    const int y = th / 2 + pageBottom;
    const int h = trunc(th * 1.3);
    for (int i = 0; i < n; ++i) bar.buttons.push_back({ids[i], {gap + i * (gap + w), y, w, h}});
    bar.buttonWidth = w;
    if (descriptor.settings.mainWindowMode == 'H' || descriptor.settings.mainWindowMode == 'N') {
        bar.minimize = true;
        const float share = 0.07f;
        // The box starts at 88.8 percent of the width and takes 8.4 percent: on 400 pixels, x is
        // 355 and the width 33.
        bar.minimizeBox = {trunc(width * (1 - share * 1.6)), trunc(th * 0.2),
                           trunc(width * share * 1.2), trunc(th * 1.4)};
    }
    return bar;
}

}  // namespace mv
