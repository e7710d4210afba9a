#pragma once

#include <quillet/colorref.h>
#include <quillet/fontobject.h>

#include <QFrame>
#include <QImage>
#include <QPoint>

namespace toolkit {

// A picture box: a container for child controls and, with AutoRedraw on, a surface
// with a persistent image that text is printed into and that repaints itself.
// Colours are COLORREF values; a system colour reference is resolved when painting.
// It takes the focus from Tab and from a click on itself (not on a label on it), and shows
// no focus mark.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setBorder(bool border);

    bool AutoRedraw() const { return m_autoRedraw; }
    void setAutoRedraw(bool autoRedraw);

    quillet::ColorRef backColor() const { return m_backColor; }
    void setBackColor(quillet::ColorRef color);
    quillet::ColorRef foreColor() const { return m_foreColor; }
    void setForeColor(quillet::ColorRef color);

    // The box's own live font object; never replaced, so a holder of it sees every change.
    const quillet::FontRef &fontObject() const { return m_font; }

    // Fills the image with the background colour and moves the drawing position to 0,0.
    void clear();
    // Prints one line at the drawing position in the font and foreground colour,
    // then moves the drawing position to the start of the next line.
    void printLine(const QString &text);
    // Shows the image now.
    void refresh();

    QPoint drawingPosition() const { return m_position; }
    // The persistent image (null while AutoRedraw is off).
    const QImage &image() const { return m_image; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void resetImage();

    bool m_autoRedraw = false;
    quillet::ColorRef m_backColor = quillet::SystemButtonFace;
    quillet::ColorRef m_foreColor = quillet::SystemButtonText;
    quillet::FontRef m_font;
    QImage m_image;
    QPoint m_position;
};

} // namespace toolkit
