#pragma once

#include <string>
#include <vector>

#include "score/printplan.h"
#include "score/scoresettings.h"

namespace kv {

struct Song;

// A score printed to a PDF file, as Print does on paper.
struct ScorePdfRequest {
    std::vector<int> tracks;
    std::vector<int> clefModes;  // per track; empty: grand staves
    int32_t firstMeasure = 0;    // from the song's first measure
    int32_t measures = 1;
    ScoreSettings settings;
    PrintTexts texts;
    bool letter = false;               // Letter paper, else A4
    double widthPt = 0, heightPt = 0;  // another sheet, in points; 0: by letter
    std::string musicFont;             // the music font's file
    std::string fontMetadata;          // its SMuFL metadata; unreadable: the reference font's widths
};

struct ScorePdfResult {
    int pages = 0;
    std::vector<int> messages;  // message numbers raised (343, 346), in order
    bool written = false;
};

struct PrintProgress;

// Writes the PDF, its glyphs drawn from the fonts' outlines, in place of
// path only once it is whole. progress may cancel, writing nothing.
ScorePdfResult WriteScorePdf(const Song& song, const ScorePdfRequest& request, const std::string& path,
                             PrintProgress* progress = nullptr);

}  // namespace kv
