#include <quillet/fontobject.h>

#include <QApplication>

namespace quillet {

FontObject::FontObject() : m_font(QApplication::font()) {}

FontObject::FontObject(const QFont &font) : m_font(font) {}

void FontObject::update(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    emit changed();
}

void FontObject::setFont(const QFont &font)
{
    update(font);
}

void FontObject::setName(const QString &name)
{
    QFont f = m_font;
    f.setFamilies({name});
    update(f);
}

void FontObject::setSize(double points)
{
    if (points <= 0)
        return;
    QFont f = m_font;
    f.setPointSizeF(points);
    update(f);
}

void FontObject::setBold(bool bold)
{
    setWeight(bold ? QFont::Bold : QFont::Normal);
}

void FontObject::setItalic(bool italic)
{
    QFont f = m_font;
    f.setItalic(italic);
    update(f);
}

void FontObject::setUnderline(bool underline)
{
    QFont f = m_font;
    f.setUnderline(underline);
    update(f);
}

void FontObject::setStrikethrough(bool strikethrough)
{
    QFont f = m_font;
    f.setStrikeOut(strikethrough);
    update(f);
}

void FontObject::setWeight(int weight)
{
    QFont f = m_font;
    f.setWeight(QFont::Weight(qBound(1, weight, 1000)));
    update(f);
}

void FontObject::setCharset(int charset)
{
    if (charset == m_charset)
        return;
    m_charset = charset;
    emit changed();
}

} // namespace quillet
