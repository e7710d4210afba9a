#pragma once

class QWidget;

namespace toolkit {

// Makes the widget paint in bands of rows: each band is painted into an image of its own and
// then drawn, to the same pixels. Qt's raster engine hands any fill of a hundred rows or more
// to its pool of threads; starting and waking those costs many times what a scroll bar's
// fills cost, most of all on a busy machine, while a band is filled on the calling thread.
// For widgets whose painting we do not write ourselves, such as a scroll bar.
void paintInBands(QWidget *widget);

} // namespace toolkit
