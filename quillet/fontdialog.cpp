/*
 * Runs the font dialog for a CommonDialog and writes an accepted choice back into its FontObject
 * and colour. showFontDialog turns the flags and limits into Options and the current font into a
 * FontChoice, and the FontDialog constructor takes both. It builds and connects the controls
 * before it fills in the starting values, so the connected slots already run during set-up. From
 * then on the controls hold the current choice: choice() reads them afresh for the sample and for
 * the final result. A cancelled dialog skips the write-back.
 */
#include "quillet/fontdialog.h"

#include <quillet/commondialog.h>
#include "quillet/dialogsupport.h"
#include "quillet/shows.h"
#include <quillet/accesskey.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quillet {

namespace {

struct NamedColor {
    const char *name;
    ColorRef color;
};

// The sixteen colours of the Windows font dialog's colour list, named in the user's language.
const NamedColor namedColors[] = {
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Black"), rgb(0, 0, 0)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Maroon"), rgb(128, 0, 0)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Green"), rgb(0, 128, 0)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Olive"), rgb(128, 128, 0)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Navy"), rgb(0, 0, 128)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Purple"), rgb(128, 0, 128)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Teal"), rgb(0, 128, 128)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Gray"), rgb(128, 128, 128)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Silver"), rgb(192, 192, 192)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Red"), rgb(255, 0, 0)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Lime"), rgb(0, 255, 0)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Yellow"), rgb(255, 255, 0)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Blue"), rgb(0, 0, 255)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Fuchsia"), rgb(255, 0, 255)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "Aqua"), rgb(0, 255, 255)},
    {QT_TRANSLATE_NOOP("quillet::FontDialog", "White"), rgb(255, 255, 255)},
};

QIcon swatch(ColorRef color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(toQColor(color));
    return QIcon(pixmap);
}

// A size of 0, as in a default FontChoice, is skipped because QFont takes only point sizes above
// 0.
QFont fontOf(const FontChoice &choice)
{
    QFont font;
    font.setFamilies({choice.face});
    if (choice.size > 0)
        font.setPointSize(choice.size);
    font.setWeight(choice.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(choice.italic);
    font.setUnderline(choice.underline);
    font.setStrikeOut(choice.strikeout);
    return font;
}

struct FontFlag {
    int32_t flag;
    void (*apply)(FontDialog::Options &); // null: nothing to do here
};

void showEffects(FontDialog::Options &options)
{
    options.effects = true;
}

void fixedPitchOnly(FontDialog::Options &options)
{
    options.faces.removeIf([](const QString &face) { return !QFontDatabase::isFixedPitch(face); });
}

// What each CF_ flag does here; quillet/README.md lists the same.
const FontFlag fontFlags[] = {
    {CF_SCREENFONTS, nullptr}, // the face list holds the screen fonts
    {CF_PRINTERFONTS, nullptr}, // Qt prints in the screen fonts, so the same list
    {CF_INITTOLOGFONTSTRUCT, nullptr}, // the dialog always starts from Font
    {CF_EFFECTS, showEffects}, // underline, strikeout and the colour list
    {CF_LIMITSIZE, nullptr}, // each limit applies whenever it is above 0
    {CF_FIXEDPITCHONLY, fixedPitchOnly}, // fixed-pitch faces only
};

FontDialog::Options optionsFor(const CommonDialog &dialog)
{
    FontDialog::Options options;
    for (const QString &face : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(face))
            options.faces.append(face);
    }
    // The flags come after the face list is complete, since fixedPitchOnly removes faces from it.
    // A flag missing from the table has no effect here.
    for (const FontFlag &entry : fontFlags) {
        if ((dialog.Flags() & entry.flag) && entry.apply)
            entry.apply(options);
    }
    // A limit of 0 leaves that end open; the other limit still holds.
    options.minSize = dialog.MinFontSize();
    options.maxSize = dialog.MaxFontSize();
    // Compared with the open ends filled in: limits of 20 and 10 throw, and so does a minimum of
    // 2000 with no maximum, as 2000 is above 1638.
    if (options.lowestSize() > options.highestSize())
        throw NumberedError(err::FontSizeRange);
    return options;
}

// Reads the starting choice from font, or from Qt's default font when font is null. The spin box
// holds whole points, so the size is rounded: 8.25 becomes 8 and 9.75 becomes 10.
FontChoice startOf(const FontObject *font, ColorRef color)
{
    FontChoice start;
    const QFont qfont = font ? font->font() : QFont();
    start.face = qfont.family();
    // A face that is not installed would match no row of the face list, so the family Qt really
    // draws with takes its place.
    if (!QFontDatabase::hasFamily(start.face))
        start.face = QFontInfo(qfont).family();
    // A font sized in pixels has no point size of its own (-1): the matched font has one.
    start.size = qRound(qfont.pointSizeF() > 0 ? qfont.pointSizeF() : QFontInfo(qfont).pointSizeF());
    // The same threshold as FontObject::Bold(): 600 starts as bold, 500 as regular.
    start.bold = qfont.weight() >= QFont::DemiBold;
    start.italic = qfont.italic();
    start.underline = qfont.underline();
    start.strikeout = qfont.strikeOut();
    start.color = color;
    return start;
}

} // namespace

// The row number is a bit pattern, bit 0 for italic and bit 1 for bold, so row 3 is Bold Italic.
// buildControls, select and choice all compute with it, and a new order here has to be carried
// into them.
QStringList FontDialog::styleNames()
{
    return {tr("Regular"), tr("Italic"), tr("Bold"), tr("Bold Italic")};
}

FontDialog::FontDialog(const Options &options, const FontChoice &start, QWidget *parent)
    : QDialog(parent), m_options(options)
{
    setWindowTitle(tr("Font"));
    buildControls();
    fillColors(start.color);
    select(start);
    updateSample();
}

void FontDialog::buildControls()
{
    m_faces = new QListWidget(this);
    m_faces->setObjectName(QStringLiteral("faceList"));
    m_faces->addItems(m_options.faces);
    m_styles = new QListWidget(this);
    m_styles->setObjectName(QStringLiteral("styleList"));
    m_styles->addItems(styleNames());
    // Each style tells its weight and slant too, for scripts that do not know the user's language.
    for (int row = 0; row < m_styles->count(); ++row) {
        m_styles->item(row)->setData(Qt::UserRole, (row & 2) ? 700 : 400);
        m_styles->item(row)->setData(Qt::UserRole + 1, (row & 1) != 0);
    }
    m_sizes = new QListWidget(this);
    m_sizes->setObjectName(QStringLiteral("sizeList"));
    m_sizeBox = new QSpinBox(this);
    m_sizeBox->setObjectName(QStringLiteral("sizeBox"));
    // With no limits set the range is 1 to 1638; limits of 8 and 72 make it 8 to 72.
    m_sizeBox->setRange(m_options.lowestSize(), m_options.highestSize());

    m_effects = new QGroupBox(tr("Effects"), this);
    m_effects->setObjectName(QStringLiteral("effects"));
    m_underline = new QCheckBox(tr("&Underline"), m_effects);
    m_underline->setObjectName(QStringLiteral("underlineBox"));
    m_strikeout = new QCheckBox(tr("Stri&keout"), m_effects);
    m_strikeout->setObjectName(QStringLiteral("strikeoutBox"));
    m_colors = new QComboBox(m_effects);
    m_colors->setObjectName(QStringLiteral("colorList"));
    auto *colorLabel = new QLabel(tr("&Color:"), m_effects);
    colorLabel->setBuddy(m_colors);
    auto *effectsLayout = new QVBoxLayout(m_effects);
    effectsLayout->addWidget(m_underline);
    effectsLayout->addWidget(m_strikeout);
    effectsLayout->addWidget(colorLabel);
    effectsLayout->addWidget(m_colors);
    // Even when hidden, these controls hold the starting underline, strikeout and colour, so
    // choice() and the sample still include them.
    m_effects->setVisible(m_options.effects);

    m_sample = new QLabel(QStringLiteral("AaBbYyZz"), this);
    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumSize(200, 60);
    m_sample->setFrameShape(QFrame::StyledPanel);
    m_sample->setAccessibleName(tr("Sample"));

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    // Some desktops' themes give Cancel the key C, which belongs to the colour list, as in
    // the Windows dialog; Escape cancels.
    QPushButton *cancel = m_buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(withoutAccessKey(cancel->text()));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Each list is named for screen readers after its label, which also gives it its access key.
    const auto label = [this](const QString &caption, QWidget *buddy) {
        auto *named = new QLabel(caption, this);
        named->setBuddy(buddy);
        // chopped(1) takes off the colon, so each caption has to end in one, translations
        // included.
        buddy->setAccessibleName(withoutAccessKey(caption).chopped(1));
        return named;
    };
    // The Size label's buddy is the spin box, so this list has no label to take a name from.
    m_sizes->setAccessibleName(tr("Sizes"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(label(tr("&Font:"), m_faces), 0, 0);
    grid->addWidget(label(tr("Font st&yle:"), m_styles), 0, 1);
    grid->addWidget(label(tr("&Size:"), m_sizeBox), 0, 2);
    grid->addWidget(m_faces, 1, 0, 2, 1);
    grid->addWidget(m_styles, 1, 1, 2, 1);
    grid->addWidget(m_sizeBox, 1, 2);
    grid->addWidget(m_sizes, 2, 2);
    grid->addWidget(m_effects, 3, 0);
    grid->addWidget(m_sample, 3, 1, 1, 2);
    grid->addWidget(m_buttons, 4, 0, 1, 3);

    // Connected last because these slots lead to choice(), which reads nearly all the controls; an
    // earlier signal would meet a null pointer. A new face brings its own sizes, so the size list
    // is rebuilt first.
    connect(m_faces, &QListWidget::currentRowChanged, this, [this] {
        fillSizes();
        updateSample();
    });
    connect(m_styles, &QListWidget::currentRowChanged, this, &FontDialog::updateSample);
    connect(m_sizes, &QListWidget::currentRowChanged, this, &FontDialog::sizeListChanged);
    connect(m_sizeBox, &QSpinBox::valueChanged, this, &FontDialog::sizeBoxChanged);
    connect(m_underline, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(m_strikeout, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(m_colors, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
}

void FontDialog::fillColors(ColorRef start)
{
    for (const NamedColor &named : namedColors)
        m_colors->addItem(swatch(named.color), tr(named.name), named.color);
    // A colour outside the list is kept as it came, a system colour reference included.
    if (m_colors->findData(start) < 0)
        m_colors->addItem(swatch(start), tr("Custom"), start);
    // The lookup finds a row in either case, because a colour outside the list was added just
    // before.
    m_colors->setCurrentIndex(m_colors->findData(start));
}

void FontDialog::select(const FontChoice &start)
{
    // MatchFixedString compares whole names without regard to case. An unknown face falls back to
    // the first row, and an empty list leaves no face selected.
    const auto faces = m_faces->findItems(start.face, Qt::MatchFixedString);
    m_faces->setCurrentItem(faces.isEmpty() ? m_faces->item(0) : faces.first());
    m_styles->setCurrentRow((start.bold ? 2 : 0) + (start.italic ? 1 : 0));
    m_sizeBox->setValue(start.size); // the spin box clamps it into the limits
    // Called directly because setValue emits nothing when the box already holds the value, for
    // instance a start size equal to the lower limit. The highlight in the list would then not be
    // set.
    sizeBoxChanged(m_sizeBox->value());
    m_underline->setChecked(start.underline);
    m_strikeout->setChecked(start.strikeout);
}

// Rebuilds the size list for the current face but leaves the spin box alone, so a size of 13
// survives a change to a face that does not list it.
void FontDialog::fillSizes()
{
    // Keeps row changes during the rebuild from reaching sizeListChanged, which would overwrite
    // the spin box.
    const QSignalBlocker blocker(m_sizes);
    m_sizes->clear();
    const QListWidgetItem *face = m_faces->currentItem();
    QList<int> sizes = face ? QFontDatabase::pointSizes(face->text()) : QList<int>();
    if (sizes.isEmpty())
        sizes = QFontDatabase::standardSizes();
    for (int size : sizes) {
        // With limits of 10 and 20, sizes 8, 10, 12 and 24 leave 10 and 12.
        if (size >= m_options.lowestSize() && size <= m_options.highestSize())
            m_sizes->addItem(QString::number(size));
    }
    // Puts back the highlight that clear() dropped, if the new list has the size.
    sizeBoxChanged(m_sizeBox->value());
}

// The spin box is the one holder of the size: picking 12 sets the box, whose valueChanged signal
// then runs sizeBoxChanged and so the sample. With no current row the box keeps its value.
void FontDialog::sizeListChanged()
{
    if (const QListWidgetItem *item = m_sizes->currentItem())
        m_sizeBox->setValue(item->text().toInt());
}

// Brings the list into line with the box: 12 highlights its row, while a size that is not listed
// clears the highlight.
void FontDialog::sizeBoxChanged(int size)
{
    {
        const QSignalBlocker blocker(m_sizes);
        const auto items = m_sizes->findItems(QString::number(size), Qt::MatchExactly);
        m_sizes->setCurrentItem(items.isEmpty() ? nullptr : items.first());
    }
    updateSample();
}

void FontDialog::updateSample()
{
    const FontChoice current = choice();
    m_sample->setFont(fontOf(current));
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::WindowText, toQColor(current.color));
    m_sample->setPalette(palette);
}

FontChoice FontDialog::choice() const
{
    FontChoice current;
    if (const QListWidgetItem *face = m_faces->currentItem())
        current.face = face->text();
    current.size = m_sizeBox->value();
    // currentRow() is -1 until select has set a style, and fillColors already triggers a sample
    // before that. Unclamped, -1 has both bits set and would read as Bold Italic; 0 reads as
    // Regular.
    const int style = qMax(0, m_styles->currentRow());
    current.italic = (style & 1) != 0;
    current.bold = (style & 2) != 0;
    current.underline = m_underline->isChecked();
    current.strikeout = m_strikeout->isChecked();
    current.color = m_colors->currentData().toInt();
    return current;
}

void showFontDialog(CommonDialog &dialog)
{
    const FontDialog::Options options = optionsFor(dialog);
    // Declared before fontDialog so that it outlives it, as locals are destroyed in reverse order.
    OwnerSession session(dialog.OwnerWindow());
    HookedDialog<FontDialog> fontDialog(dialog, options, startOf(dialog.Font().get(), dialog.FontColor()),
                                        session.owner());
    // The caption is the dialog's own whatever Title holds, as the Windows font dialog takes
    // none: a hooked object may still hold the title its last file or print command set.
    if (!session.exec(fontDialog)) {
        finishCancelled(dialog);
        return;
    }

    const FontChoice chosen = fontDialog.choice();
    FontRef font = dialog.Font();
    if (!font) {
        font = std::make_shared<FontObject>();
        dialog.setFont(font);
    }
    // Written into the object that was handed in, so a control that owns it shows the choice at once.
    QFont written = font->font();
    // The copy started from the held font, so properties the dialog does not offer, such as letter
    // spacing, keep their values.
    written.setFamilies({chosen.face});
    written.setPointSize(chosen.size);
    written.setWeight(chosen.bold ? QFont::Bold : QFont::Normal);
    written.setItalic(chosen.italic);
    // Without CF_EFFECTS the user had no controls for these, so the font's own underline and
    // strikeout and the dialog's colour stay untouched.
    if (options.effects) {
        written.setUnderline(chosen.underline);
        written.setStrikeOut(chosen.strikeout);
        dialog.setFontColor(chosen.color);
    }
    // A single call gives at most one changed() signal for the whole choice, and none if the font
    // is equal to the one held.
    font->setFont(written);
}

} // namespace quillet
