#pragma once

class QWidget;

namespace toolkit {

// Rows of one band of paint: even several vertical edges of one band stay under the hundred
// rows from which Qt's raster engine hands a fill to its pool of threads.
constexpr int PaintBandRows = 32;

// Makes the widget paint in bands of rows: each band is painted into an image of its own and
// then drawn, to the same pixels. Qt's raster engine hands any fill of a hundred rows or more
// to its pool of threads; starting and waking those costs many times what a scroll bar's
// fills cost, most of all on a busy machine, while a band is filled on the calling thread.
// For widgets whose painting we do not write ourselves, such as a scroll bar; a paint event
// of our own clips its drawing to bands of PaintBandRows instead.
void paintInBands(QWidget *widget);

} // namespace toolkit
