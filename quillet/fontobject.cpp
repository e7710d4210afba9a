/*
 * Holds a QFont and a character set number and signals when either changes. Each font setter
 * copies the held font, alters the copy and passes it to update, the one place that stores a font
 * and emits changed(). The character set is kept beside the QFont, so setCharset does its own
 * comparison and signal.
 */
#include <quillet/fontobject.h>

#include <QApplication>

namespace quillet {

struct FontObject::Private {
    QFont font;
    int charset = 0;
};

FontObject::FontObject() : d(std::make_unique<Private>(Private{QApplication::font()})) {}

FontObject::FontObject(const QFont &font) : d(std::make_unique<Private>(Private{font})) {}

FontObject::~FontObject() = default;

QString FontObject::Name() const
{
    return d->font.family();
}

double FontObject::Size() const
{
    // A font sized in pixels has no point size, and Qt returns -1 for it.
    return d->font.pointSizeF();
}

bool FontObject::Bold() const
{
    return d->font.weight() >= QFont::DemiBold;
}

bool FontObject::Italic() const
{
    return d->font.italic();
}

bool FontObject::Underline() const
{
    return d->font.underline();
}

bool FontObject::Strikethrough() const
{
    return d->font.strikeOut();
}

int FontObject::Weight() const
{
    return d->font.weight();
}

int FontObject::Charset() const
{
    return d->charset;
}

void FontObject::putDefaultProperty(const FontObject &value)
{
    setName(value.Name());
}

QFont FontObject::font() const
{
    return d->font;
}

void FontObject::update(const QFont &font)
{
    if (font == d->font)
        return;
    // Stored before the signal, so a slot that calls font() gets the new one.
    d->font = font;
    emit changed();
}

void FontObject::setFont(const QFont &font)
{
    update(font);
}

void FontObject::setName(const QString &name)
{
    QFont f = d->font;
    f.setFamilies({name});
    update(f);
}

void FontObject::setSize(double points)
{
    if (points <= 0)
        return;
    QFont f = d->font;
    f.setPointSizeF(points);
    update(f);
}

void FontObject::setBold(bool bold)
{
    // Replaces the exact weight: a font of 600 already counts as bold, yet setBold(true) moves it
    // to 700.
    setWeight(bold ? QFont::Bold : QFont::Normal);
}

void FontObject::setItalic(bool italic)
{
    QFont f = d->font;
    f.setItalic(italic);
    update(f);
}

void FontObject::setUnderline(bool underline)
{
    QFont f = d->font;
    f.setUnderline(underline);
    update(f);
}

void FontObject::setStrikethrough(bool strikethrough)
{
    QFont f = d->font;
    f.setStrikeOut(strikethrough);
    update(f);
}

void FontObject::setWeight(int weight)
{
    QFont f = d->font;
    // QFont accepts weights from 1 to 1000 only, so 0 becomes 1 and 1200 becomes 1000.
    f.setWeight(QFont::Weight(qBound(1, weight, 1000)));
    update(f);
}

void FontObject::setCharset(int charset)
{
    if (charset == d->charset)
        return;
    d->charset = charset;
    emit changed();
}

} // namespace quillet
