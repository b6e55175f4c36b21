// The floor the program is measured against: the smallest Qt Widgets tray program, a window with a
// label and a tray icon with a menu.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::darkBlue);
    QMenu menu;
    menu.addAction(QStringLiteral("Exit"), &app, &QApplication::quit);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setContextMenu(&menu);
    tray.setToolTip(QStringLiteral("Floor tray"));
    tray.show();
    QLabel window(QStringLiteral("Floor tray"));
    window.setWindowTitle(QStringLiteral("Floor tray"));
    window.resize(720, 561);
    window.show();
    return QApplication::exec();
}
