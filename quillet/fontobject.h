#pragma once

#include <quillet/export.h>

#include <QFont>
#include <QObject>
#include <QString>

#include <memory>

namespace quillet {

// The live font object of a control: the control owns one and draws with whatever it
// holds, so changing a property changes the control's text at once. Shared by
// std::shared_ptr when a dialog is handed it by reference.
class QUILLET_EXPORT FontObject : public QObject {
    Q_OBJECT
public:
    FontObject();
    explicit FontObject(const QFont &font);

    // Name is the default property.
    QString Name() const { return m_font.family(); }
    void setName(const QString &name);
    double Size() const { return m_font.pointSizeF(); }
    void setSize(double points);
    bool Bold() const { return m_font.weight() >= QFont::DemiBold; }
    void setBold(bool bold);
    bool Italic() const { return m_font.italic(); }
    void setItalic(bool italic);
    bool Underline() const { return m_font.underline(); }
    void setUnderline(bool underline);
    bool Strikethrough() const { return m_font.strikeOut(); }
    void setStrikethrough(bool strikethrough);
    // Weight on the Windows scale, 100 to 900 (400 normal, 700 bold).
    int Weight() const { return m_font.weight(); }
    void setWeight(int weight);
    int Charset() const { return m_charset; }
    void setCharset(int charset);

    // A late-bound put of the default property with an object as the value: the value
    // becomes text through its own default property, so only the face name is carried.
    void putDefaultProperty(const FontObject &value) { setName(value.Name()); }

    QFont font() const { return m_font; }
    // Takes face, size, weight, italic, underline and strikeout in one change.
    void setFont(const QFont &font);

signals:
    void changed();

private:
    void update(const QFont &font);

    QFont m_font;
    int m_charset = 0;
};

using FontRef = std::shared_ptr<FontObject>;

} // namespace quillet
