// The P-D diagram of a selection table as an SVG image.
#ifndef TABLE_DIAGRAM_H
#define TABLE_DIAGRAM_H
#include "srt_table.h"

#include <string>
#include <vector>

// A point of a division's path in the diagram: the divisor d and the shifted
// residual y of one step, finite.
struct path_point {
    double d, y;
};

// The whole image for a table of a usable model: every reachable entry in
// its digit's colour over its estimate's own step [e, e + 2^-fbits), the
// don't-cares grey, the bounds y = (k +- rho)d of every digit in
// bound_colour(k) over an edge in DIAGRAM_EDGE, BOUND_EDGE_WIDTH pixels
// wide, so that each shows over every fill, and each failing entry outlined in DIAGRAM_FAIL over the
// whole region it stands for, its failing point marked. Over it, when path
// is given, a division's steps: each point a dot in DIAGRAM_PATH numbered
// 1, 2, 3 ... in order, the dots joined by a thin line (the plot clips what
// lies outside it).
std::string svg_diagram(const srt_table &t, const std::vector<path_point> &path = {});

// The image is DIAGRAM_WIDTH x DIAGRAM_HEIGHT pixels; (d, y) with d in
// [1/2, 1] and |y| <= radix*rho lands in the plot at (*x, *py), counted from
// the top left.
enum { DIAGRAM_WIDTH = 900, DIAGRAM_HEIGHT = 640 };
void diagram_xy(const srt_model &m, double d, double y, double *x, double *py);

// The fill of digit k, "#rrggbb": colours that stay apart under the common
// colour-vision deficiencies, repeated after nine digits (neighbouring
// digits always differ); don't-cares and failing outlines have their own.
const char *digit_colour(const srt_model &m, int k);
// The colour of digit k's bounds: digit_colour(k) with every channel at
// BOUND_SHADE percent, darker, "#rrggbb".
enum { BOUND_SHADE = 60 };
std::string bound_colour(const srt_model &m, int k);
extern const char DIAGRAM_DONT_CARE[];
extern const char DIAGRAM_FAIL[];
extern const char DIAGRAM_PATH[];
extern const char DIAGRAM_EDGE[];
constexpr double BOUND_EDGE_WIDTH = 4.5;

#endif
