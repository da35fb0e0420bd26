#pragma once

#include <QImage>

#include <vector>

class Histogram;

// Levels plotted by column: x is the frame's column, y the level. Luma on
// its own, or red, green and blue side by side (the parade). The drawing is
// a panel of its own with lines at 0, 50 and 100 %.
class Waveform {
public:
    enum class Mode { Luma, Parade };
    static constexpr int kWidth = 360;  // drawing columns, all sections together
    static constexpr int kLevels = 128; // drawing rows: two luma values each
    static constexpr QRgb kBackground = 0xb4000000u;
    static constexpr QRgb kLine = 0xff5a5a5au;

    // counts[section][column][level row], section 0 alone for luma, red,
    // green and blue for the parade. Row 0 holds values 0 and 1.
    struct Counts {
        int sections = 0;
        int columns = 0; // per section
        std::vector<uint32_t> cells;
        uint32_t at(int section, int column, int levelRow) const {
            return cells[size_t((section * columns + column) * kLevels + levelRow)];
        }
    };

    static int sectionWidth(Mode mode) { return mode == Mode::Luma ? kWidth : kWidth / 3; }
    // The frame column a drawing column of a section starts at.
    static int columnFor(int frameColumn, int frameWidth, Mode mode);
    // The drawing row of a level, 0 (top) for 255.
    static int rowFor(int level) { return kLevels - 1 - level / 2; }

    static Counts count(const Histogram& frame, Mode mode);
    // The same into `into`, whose cells keep their memory from frame to frame.
    static void count(const Histogram& frame, Mode mode, Counts& into);
    // kWidth × kLevels ARGB32 (premultiplied): the lines, then each lit cell
    // brighter the more pixels it holds, in white for luma and in its
    // channel's colour for the parade.
    static QImage draw(const Counts& counts, int frameHeight);
    static QImage draw(const Histogram& frame, Mode mode);
};
