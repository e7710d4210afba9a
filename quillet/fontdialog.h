#pragma once

// The component's own font dialog: Qt's QFontDialog has neither a colour nor size limits.
// Its controls carry object names so that scripts and tests can find them:
// faceList, styleList, sizeList, sizeBox, effects, underlineBox, strikeoutBox, colorList,
// sample, buttonBox.

#include <quillet/colorref.h>
#include <quillet/export.h>

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QSpinBox;

namespace quillet {

struct FontChoice {
    QString face;
    int size = 0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    ColorRef color = 0;
};

class QUILLET_PRIVATE_EXPORT FontDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QStringList faces;
        // Each limit applies when it is above 0: no size below minSize, none above maxSize.
        int minSize = 0;
        int maxSize = 0;
        // The sizes offered; an open end runs to the smallest or largest size of the Windows dialog.
        int lowestSize() const { return minSize > 0 ? minSize : 1; }
        int highestSize() const { return maxSize > 0 ? maxSize : 1638; }
        bool effects = false; // underline, strikeout and colour
    };

    // The style list, in this order, in the user's language.
    static QStringList styleNames();

    FontDialog(const Options &options, const FontChoice &start, QWidget *parent = nullptr);

    FontChoice choice() const;

private:
    void buildControls();
    void fillColors(ColorRef start);
    void select(const FontChoice &start);
    void fillSizes();
    void sizeListChanged();
    void sizeBoxChanged(int size);
    void updateSample();

    Options m_options;
    QListWidget *m_faces = nullptr;
    QListWidget *m_styles = nullptr;
    QListWidget *m_sizes = nullptr;
    QSpinBox *m_sizeBox = nullptr;
    QGroupBox *m_effects = nullptr;
    QCheckBox *m_underline = nullptr;
    QCheckBox *m_strikeout = nullptr;
    QComboBox *m_colors = nullptr;
    QLabel *m_sample = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace quillet
