// The reference of bench_open: the least a Qt Widgets program does to open a text file into a
// QPlainTextEdit, in a window laid out as the tester's File page (the window, the open button
// and the Contents box where they are in the tester, given in pixels on the command line).
// Its button shows Qt's open dialog; on OK it does readAll, fromUtf8 and setPlainText.
//
//   bench_open_bare_editor <window x,y,w,h> <button x,y,w,h> <box x,y,w,h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

namespace {

QRect rectOf(const QString &text)
{
    QList<int> v;
    for (const QString &part : text.split(QLatin1Char(',')))
        v << part.toInt();
    return v.size() == 4 ? QRect(v[0], v[1], v[2], v[3]) : QRect();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare editor"));
    window.setGeometry(rectOf(arguments.at(1)));
    auto *button = new QPushButton(QStringLiteral("Open"), &window);
    button->setGeometry(rectOf(arguments.at(2)));
    // Set up as the tester's box was before it laid out its own rows.
    auto *edit = new QPlainTextEdit(&window);
    edit->setGeometry(rectOf(arguments.at(3)));
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setTabChangesFocus(true);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QObject::connect(button, &QPushButton::clicked, &window, [&window, edit] {
        const QString name = QFileDialog::getOpenFileName(&window, QStringLiteral("Choose Text File"));
        QFile file(name);
        if (!name.isEmpty() && file.open(QIODevice::ReadOnly))
            edit->setPlainText(QString::fromUtf8(file.readAll()));
    });
    window.show();
    return application.exec();
}
