/*
 * Supplies the closing part of the console help as one fixed text. It restates behaviour coded
 * elsewhere, so it has to be changed along with it: the failure line is put together by
 * problemLine, the batch line by closingLine (which adds cancelled and not-run counts when there
 * are any), and the picture size is read by parsePictureSize.
 */
#include "app/console/help_text.h"

namespace mv {

// The renaming example in the text rests on a clash: replacing the third-last character turns both
// 08901003 and 08901103 into 08901S03. The second one therefore keeps its character and gets the S
// in front of it, 08901S103.
std::string consoleHelpFooter() {
    // A raw string: line breaks, indentation and backslashes are printed as they stand, and a
    // comment placed inside would be printed too. A closing parenthesis directly followed by a
    // double quote ends the literal, so new examples must avoid that pair or the literal needs a
    // delimiter. The text starts right after the opening parenthesis to avoid an empty first line.
    return R"(Examples:
  morvelan cell1.abf cell2.abf             analyse two recordings, results beside each
  morvelan --outdir results /share/*.abf   results of read-only recordings into ./results
  morvelan --params my.mvl cell1.abf       parameters from a parameter file
  morvelan --set "Diff. trigger ([+-]pa/ms)=-4" cell1.abf
                                           one parameter changed for this run
  morvelan --set "Export Scan=N" --save-params my.mvl
                                           write the parameters in effect to my.mvl
  morvelan --info cell1.abf cell2.abf      what the reader decides about each recording
  morvelan --demo example                  the bundled example, analysed in ./example
  morvelan --quiet *.abf                   only errors and warnings on standard error
  morvelan --set "Enable Sweep Display=1" --frames-png pictures cell1.abf
                                           a PNG of every frame drawn, in ./pictures
  morvelan --frames-png pictures --png-size 800x600 --set "Enable Sweep Display=1" cell1.abf
                                           the same at 800 x 600 pixels
  morvelan --suggest cell1.abf --save-params cell1.mvl
                                           propose a trigger from the noise, save it
  morvelan --validate cell1.abf --events 2000 --seed 7
                                           inject events into a copy, report recall
  morvelan --plots --cells cells.tsv *.abf
                                           summary plots of each recording (NAME_plots.png,
                                           NAME_average.tsv) and one row per recording
  morvelan --detector both cell1.abf      the derivative trigger and the deconvolution
                                           detector; CELL1_methods.tsv says which found each
  morvelan --hum auto cell1.abf            mains hum notched out at the recording's own
                                           mains line (50 or 60 Hz and harmonics) first
  morvelan --version

Result files of NAME.abf: NAME.PRN (event table, name upper-cased), summary statistics (the
third-last character of NAME replaced by S: 08901003.abf gives 08901S03.PRN), for episodic
recordings the episode summary (Z) and rasters (W, R), and the scan file NAMEd.sca; with
--plots also NAME_plots.png (NAME_plots.svg with --plots-format svg) and NAME_average.tsv.
No result file replaces one written earlier in the same batch for another recording: such a
result gets the marker in front of that character instead (08901S103.PRN for 08901103.abf), an
event table "_NAME" before .PRN (CELL1_cell1.PRN for cell1.abf after Cell1.abf), and when that
is taken too "_2", "_3", ...; each renaming is a warning on standard error.

A file that fails gives one line "morvelan: FILE: reason" on standard error; a batch of more
than one file ends with "N recordings analysed, M failed, K events; results in ...".
Exit status: 0 all done, 1 a file failed or was cancelled, 2 bad usage.
)";
}

}  // namespace mv
