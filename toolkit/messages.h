#pragma once

#include <QString>

class QWidget;

namespace toolkit {

// Message boxes and the beep. Every box carries the application title as its caption.
// Tests replace the service with a scripted one.
class MessageService {
public:
    virtual ~MessageService() = default;

    // OK button only, no icon.
    virtual void showMessage(const QString &prompt) = 0;
    // Yes and No, question-mark icon, Yes the default button. True for Yes.
    virtual bool askYesNo(const QString &prompt) = 0;
    virtual void beep() = 0;
};

inline const QString &applicationTitle()
{
    static const QString title = QStringLiteral("Velmora Quillet");
    return title;
}

// The real service: modal QMessageBox boxes owned by the dialog that is up, or by the given
// window when none is.
class QtMessageService : public MessageService {
public:
    explicit QtMessageService(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void showMessage(const QString &prompt) override;
    bool askYesNo(const QString &prompt) override;
    void beep() override;

private:
    QWidget *m_parent;
};

} // namespace toolkit
