#pragma once

/// @file
/// The live font object that a dialog writes its choice into.

#include <quillet/export.h>

#include <QFont>
#include <QObject>
#include <QString>

#include <memory>

namespace quillet {

/// The live font object of a control: the control draws with whatever it holds.
///
/// The control owns one, so changing a property changes the control's text at once. Shared by
/// std::shared_ptr (FontRef) when a dialog is handed it by reference.
class QUILLET_EXPORT FontObject : public QObject {
    Q_OBJECT
public:
    /// A font object holding the application's font.
    FontObject();
    /// A font object holding font.
    explicit FontObject(const QFont &font);
    ~FontObject() override;

    /// The face name; Name is the default property.
    QString Name() const;
    /// Sets the face name.
    void setName(const QString &name);
    /// The size in points.
    double Size() const;
    /// Sets the size in points; a size of 0 or below is ignored.
    void setSize(double points);
    /// Whether the weight is bold (600 or above).
    bool Bold() const;
    /// Sets the weight to 700 (bold) or 400.
    void setBold(bool bold);
    /// Whether the font is italic.
    bool Italic() const;
    /// Sets italic.
    void setItalic(bool italic);
    /// Whether the font is underlined.
    bool Underline() const;
    /// Sets underline.
    void setUnderline(bool underline);
    /// Whether the font is struck out.
    bool Strikethrough() const;
    /// Sets strikeout.
    void setStrikethrough(bool strikethrough);
    /// The weight on the Windows scale, 100 to 900 (400 normal, 700 bold).
    int Weight() const;
    /// Sets the weight, kept within 1 to 1000.
    void setWeight(int weight);
    /// The character set number, kept as given.
    int Charset() const;
    /// Sets the character set number.
    void setCharset(int charset);

    /// A late-bound put of the default property with an object as the value: only the face
    /// name is carried, as the value becomes text through its own default property.
    void putDefaultProperty(const FontObject &value);

    /// The font held.
    QFont font() const;
    /// Takes face, size, weight, italic, underline and strikeout in one change.
    void setFont(const QFont &font);

signals:
    /// Any property changed.
    void changed();

private:
    void update(const QFont &font);

    struct Private;
    std::unique_ptr<Private> d;
};

/// How font objects are handed over: by reference, shared.
using FontRef = std::shared_ptr<FontObject>;

} // namespace quillet
